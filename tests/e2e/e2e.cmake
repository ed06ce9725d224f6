# End-to-end tests: the real program driven by a real pointer and keyboard and read back from
# the screen, in a display server of each test's own.
# - On X11 (tst_e2e_window, tst_e2e_drag, tst_e2e_colour_scheme): a virtual X display, Xvfb, with
#   xdotool's input. They
#   need Xvfb, xdotool, openbox, wmctrl, xwininfo and xprop.
# - On Wayland (tst_e2e_wayland_*): sway, headless, with wayvnc's virtual pointer and keyboard,
#   read from grim's screenshots; as root everything runs as the user nobody. They need sway,
#   wayvnc, grim and Qt's Wayland platform.
# scripts/deps.sh test installs all of these.

# The sessions, built once. The X11 one reads the screen as an X client of its own (xcb, which
# Qt's X11 platform also uses, and its XFixes extension for the cursor), found directly: FindX11
# compiles probes for seconds that the sanitizer build would otherwise pay at every configure.
find_library(SPLITPANES_XCB_LIBRARY xcb REQUIRED)
find_library(SPLITPANES_XCB_XFIXES_LIBRARY xcb-xfixes REQUIRED)
find_path(SPLITPANES_XCB_INCLUDE_DIR xcb/xcb.h REQUIRED)
add_library(splitpanes_e2e_session STATIC e2e/processes.cpp e2e/processes.h e2e/client_pictures.cpp
  e2e/client_pictures.h e2e/x_session.cpp e2e/x_session.h e2e/wayland_session.cpp e2e/wayland_session.h)
target_include_directories(splitpanes_e2e_session PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(splitpanes_e2e_session PUBLIC splitpanes_core Qt6::Test Qt6::Widgets
  PRIVATE Qt6::DBus ${SPLITPANES_XCB_LIBRARY} ${SPLITPANES_XCB_XFIXES_LIBRARY} splitpanes_warnings)
target_include_directories(splitpanes_e2e_session SYSTEM PRIVATE ${SPLITPANES_XCB_INCLUDE_DIR})
target_compile_definitions(splitpanes_e2e_session PRIVATE SPLITPANES_BINARY="$<TARGET_FILE:splitpanes>"
                           SPLITPANES_APP_ID="${SPLITPANES_APP_ID}")
splitpanes_shared_pch(splitpanes_e2e_session SPLITPANES_WIDGET_TEST_PCH)
# The colour-scheme test's first run takes these of its functions, its other runs the rest (below).
set(tst_e2e_colour_scheme_functions qt6ctReloadsTheScheme gtkThemeSwitchedOverXSettings)
foreach(name tst_e2e_window tst_e2e_drag tst_e2e_colour_scheme tst_e2e_wayland_window tst_e2e_wayland_drag
        tst_e2e_wayland_scales)
  add_executable(${name} e2e/${name}.cpp)
  splitpanes_moc(${name} e2e/${name}.cpp)
  splitpanes_shared_pch(${name} SPLITPANES_WIDGET_TEST_PCH)
  target_link_libraries(${name} PRIVATE splitpanes_e2e_session splitpanes_warnings)
  add_dependencies(${name} splitpanes)
  add_test(NAME ${name} COMMAND ${name} ${${name}_functions})
  # The test process itself shows nothing; the program it starts gets the display server.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS e2e TIMEOUT 300 COST 20)
endforeach()
# tst_e2e_wayland_window starts and ends the program 50 times.
set_tests_properties(tst_e2e_wayland_window PROPERTIES COST 40)
set_tests_properties(tst_e2e_wayland_drag PROPERTIES COST 10)

# The desktop's colour scheme switched while the program runs: qt6ct's scheme files and xsettingsd,
# Plasma's platform theme and Breeze (Debian 13), the desktop portal with its GTK back end, dconf
# and gsettings (scripts/deps.sh test), the test's own schemes beside it, and the QSplitter
# program whose handle the bar is measured against. Three runs of it side by side: the
# switches through qt6ct and GTK, the divider in every look, and Plasma's and GNOME's sessions.
target_compile_definitions(tst_e2e_colour_scheme PRIVATE SPLITPANES_E2E_DIR="${CMAKE_CURRENT_LIST_DIR}"
                           SPLITPANES_QSPLITTER="$<TARGET_FILE:baseline_qsplitter>")
add_dependencies(tst_e2e_colour_scheme baseline_qsplitter)
foreach(part divider desktops)
  if(part STREQUAL divider)
    set(functions dividerStandsApart)
  else()
    set(functions plasmaSchemeAppliedLive gnomeDarkStyleFollowedLive desktopsOwnSchemeKept noPortalChangesNothing)
  endif()
  add_test(NAME tst_e2e_colour_scheme_${part} COMMAND tst_e2e_colour_scheme ${functions})
  set_tests_properties(tst_e2e_colour_scheme_${part} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS e2e
                       TIMEOUT 300 COST 20)
endforeach()

# What a screen reader's client (Debian's pyatspi) reads of the real program over AT-SPI, on a
# session and accessibility bus of the test's own, with accessibility switched on each way a
# desktop does it: Qt's variable, the bus's IsEnabled status, and the bus coming up after the
# window. Needs dbus, at-spi2-core, python3-pyatspi and openbox (scripts/deps.sh test).
foreach(case always-on bus-enabled bus-after-window)
  add_test(NAME tst_e2e_accessibility_${case}
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_accessibility.py $<TARGET_FILE:splitpanes> ${case})
  set_tests_properties(tst_e2e_accessibility_${case} PROPERTIES LABELS e2e TIMEOUT 300)
endforeach()

# What Orca, the screen reader, speaks of the real program: the text that reaches
# speech-dispatcher, through an output module that writes it to a file, in a private HOME with
# Orca's own settings, Orca started before the program and after it. Shares the session above
# (a11y_session.py); needs orca and speech-dispatcher besides (scripts/deps.sh test).
foreach(case orca-first orca-after-program)
  add_test(NAME tst_e2e_orca_${case}
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_orca.py $<TARGET_FILE:splitpanes> ${case})
  # Orca refuses to start while another Orca of the same user runs.
  set_tests_properties(tst_e2e_orca_${case} PROPERTIES LABELS e2e TIMEOUT 300 RESOURCE_LOCK orca)
endforeach()
