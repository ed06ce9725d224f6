// Drives the real window on the offscreen platform through long random sequences of mouse
// events, resizes, clicks and closes, and checks after every step what must always hold, and
// after each mouse event on the bar the exact place that the drag's rules give it.
// Seeded: SPLITPANES_RANDOM_SEED and SPLITPANES_RANDOM_SEQUENCES replay or widen a run, and
// a failure is shrunk to the shortest sequence that still shows it.
#include "tests/live_window.h"
#include "tests/test_printing.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SPLITPANES_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPLITPANES_SANITIZED 1
#endif
#endif
#ifdef SPLITPANES_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

enum class Kind { Press, DoubleClick, Release, Move, Resize, ProcessEvents, Exit, Close };

// One thing that happens to the window. Pointer positions are in the client area's pixels,
// as a real pointer's are; the event the bar gets carries them relative to its own edge.
struct Step {
    Kind kind = Kind::Move;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    QPointF pointer;
    bool onBar = false; // the pointer on the bar, wherever it stands then
    QSize client;
};

std::string Number(double value)
{
    return QByteArray::number(value, 'g', 12).toStdString();
}

const char* ButtonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return "Left";
    case Qt::RightButton: return "Right";
    case Qt::MiddleButton: return "Middle";
    case Qt::BackButton: return "Back";
    case Qt::ForwardButton: return "Forward";
    default: return "None";
    }
}

std::string Describe(const Step& step)
{
    const auto mouse = [&step](const char* what) {
        std::string text = what;
        if (step.kind != Kind::Move)
            text += std::string(" ") + ButtonName(step.button);
        text += " held{";
        for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (step.buttons & b)
                text += std::string(" ") + ButtonName(b);
        text += " } keys{";
        for (const auto& [key, name] : {std::pair{Qt::ShiftModifier, "Shift"}, std::pair{Qt::ControlModifier, "Ctrl"},
                                        std::pair{Qt::AltModifier, "Alt"}, std::pair{Qt::MetaModifier, "Meta"}})
            if (step.modifiers & key)
                text += std::string(" ") + name;
        if (step.onBar)
            return text + " } on the bar";
        return text + " } at (" + Number(step.pointer.x()) + ", " + Number(step.pointer.y()) + ")";
    };
    switch (step.kind) {
    case Kind::Press: return mouse("press");
    case Kind::DoubleClick: return mouse("double-click");
    case Kind::Release: return mouse("release");
    case Kind::Move: return mouse("move");
    case Kind::Resize:
        return "resize client to " + std::to_string(step.client.width()) + " x " + std::to_string(step.client.height());
    case Kind::ProcessEvents: return "process pending events";
    case Kind::Exit: return "choose &Exit";
    case Kind::Close: return "window manager closes the window";
    }
    return "?";
}

// Builds one random sequence from its seed. In a whole-number sequence every pointer
// position is a whole pixel, so every width the drop sets is whole too.
class Generator {
public:
    explicit Generator(quint32 seed) : random_(seed), whole_(random_.bounded(2) == 0) {}

    bool Whole() const { return whole_; }

    std::vector<Step> Sequence()
    {
        std::vector<Step> steps;
        const int length = 1 + random_.bounded(MaxLength);
        while (static_cast<int>(steps.size()) < length)
            Append(steps);
        // A third of the sequences end the window somewhere, some with events still to come.
        if (random_.bounded(3) == 0) {
            const auto at = static_cast<std::ptrdiff_t>(random_.bounded(static_cast<quint32>(steps.size() + 1)));
            Step end;
            end.kind = random_.bounded(2) == 0 ? Kind::Exit : Kind::Close;
            steps.insert(steps.begin() + at, end);
        }
        return steps;
    }

    static constexpr int MaxLength = 120;

private:
    void Append(std::vector<Step>& steps)
    {
        const int pick = random_.bounded(100);
        if (pick < 35)
            steps.push_back(Mouse(Kind::Move));
        else if (pick < 52)
            steps.push_back(Mouse(Kind::Press));
        else if (pick < 68)
            steps.push_back(Mouse(Kind::Release));
        else if (pick < 72) {
            // A double-click as Qt delivers it: press, release, double-click, release.
            const Step press = Mouse(Kind::Press);
            Step release = press;
            release.kind = Kind::Release;
            release.buttons &= ~Qt::MouseButtons(press.button);
            Step twice = press;
            twice.kind = Kind::DoubleClick;
            steps.insert(steps.end(), {press, release, twice, release});
        } else if (pick < 82) {
            // A click on the bar: left press and release at one point on it.
            Step press = Mouse(Kind::Press);
            press.button = Qt::LeftButton;
            press.buttons = Qt::LeftButton;
            press.onBar = true;
            Step release = press;
            release.kind = Kind::Release;
            release.buttons = Qt::NoButton;
            steps.insert(steps.end(), {press, release});
        } else if (pick < 95) {
            Step resize;
            resize.kind = Kind::Resize;
            resize.client = ClientSize();
            steps.push_back(resize);
        } else {
            Step process;
            process.kind = Kind::ProcessEvents;
            steps.push_back(process);
        }
    }

    Step Mouse(Kind kind)
    {
        Step step;
        step.kind = kind;
        if (kind != Kind::Move) {
            const int pick = random_.bounded(20);
            step.button = pick < 10   ? Qt::LeftButton
                          : pick < 14 ? Qt::RightButton
                          : pick < 17 ? Qt::MiddleButton
                          : pick < 18 ? Qt::BackButton
                          : pick < 19 ? Qt::ForwardButton
                                      : Qt::NoButton;
        }
        step.buttons = Qt::MouseButtons::fromInt(random_.bounded(8u)); // any of left, right and middle
        if (kind == Kind::Press)
            step.buttons |= step.button;
        else if (kind == Kind::Release)
            step.buttons &= ~Qt::MouseButtons(step.button);
        if (random_.bounded(2) == 0)
            step.modifiers = Qt::KeyboardModifiers::fromInt(random_.bounded(16u) << 25); // Shift, Ctrl, Alt, Meta
        step.pointer = QPointF(Coordinate(), Coordinate());
        return step;
    }

    // Mostly in and around the window, sometimes far outside it either way.
    double Coordinate()
    {
        const int pick = random_.bounded(20);
        double value = pick < 16   ? random_.bounded(-200, 1400)
                       : pick < 19 ? random_.bounded(-100000, 100000)
                                   : (random_.bounded(2) == 0 ? -1 : 1) * 1'000'000.0;
        if (!whole_) {
            static constexpr double Fractions[] = {0.25, 0.5, 0.75, 0.4999, 0.5001};
            value += random_.bounded(2) == 0 ? Fractions[random_.bounded(5)] : random_.generateDouble();
        }
        return value;
    }

    QSize ClientSize()
    {
        // Sizes at the edges: empty, below and at the strip's height plus its inset, at the
        // drop's margins and at the left list's width plus the bar.
        static constexpr int Widths[] = {0, 1, 59, 60, 61, 119, 120, 121, 167, 168, 169, 378};
        static constexpr int Heights[] = {0, 1, 20, 21, 22, 23, 24, 397};
        if (random_.bounded(3) == 0)
            return QSize(Widths[random_.bounded(static_cast<int>(std::size(Widths)))],
                         Heights[random_.bounded(static_cast<int>(std::size(Heights)))]);
        return QSize(random_.bounded(0, 1600), random_.bounded(0, 1000));
    }

    QRandomGenerator random_;
    bool whole_;
};

// Exact geometry of a control as the program last set it.
struct Box {
    forms::Single left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// Built by appending: GCC 12 at -O3 warns falsely on a chain of string + starting with a literal.
std::string Text(const Box& b)
{
    std::string text("{");
    text.append(Number(double{b.left})).append(", ").append(Number(double{b.top})).append(", ");
    text.append(Number(double{b.width})).append(" x ").append(Number(double{b.height})).append("}");
    return text;
}

std::string Text(const QRect& r)
{
    std::string text("{");
    text.append(std::to_string(r.x())).append(", ").append(std::to_string(r.y())).append(", ");
    text.append(std::to_string(r.width())).append(" x ").append(std::to_string(r.height())).append("}");
    return text;
}

std::string Text(const ui::FormState& s)
{
    const std::unique_ptr<char[]> text(ui::toString(s));
    return text.get();
}

struct Failure {
    std::size_t step = 0; // the step after which the rule broke
    std::string rule;
    std::string detail;
};

bool IsWhole(forms::Single value)
{
    return std::isfinite(value) && std::trunc(value) == value;
}

// The drag's rules worked out apart from the program, one mouse event on the bar at a time:
// the X stored at the last handled event, the skip test, the bar's last move and the drop's
// clamp. It starts from the geometry the window shows before the event, so that the layout
// of a resize or a drop need not be worked out here.
class DragModel {
public:
    struct Scene {
        forms::Single barLeft = 0;
        forms::Single leftListLeft = 0;
        forms::Single leftWidth = 0;
        forms::Single clientWidth = 0;
        forms::Single clientHeight = 0;
        forms::Single stripHeight = 0;
    };
    struct Outcome {
        std::int32_t dragX = ui::NoDrag;
        // Where the bar stands, unless the event dropped it: the layout then places it.
        forms::Single barLeft = 0;
        // After a drop, the left list's width once the layout has run.
        std::optional<forms::Single> leftWidth;
    };

    // The event's X as the bar gets it: from the bar's left edge as last set.
    static forms::Single EventX(double pointerX, forms::Single barLeft)
    {
        return static_cast<forms::Single>(pointerX - double{barLeft});
    }

    Outcome Press(Qt::MouseButton button, forms::Single x, const Scene& scene)
    {
        if (button == Qt::LeftButton) {
            dragX_ = Rounded(x);
            return {dragX_, scene.barLeft, {}};
        }
        if (dragX_ == ui::NoDrag)
            return {dragX_, scene.barLeft, {}};
        return Release(x, scene);
    }

    Outcome Move(forms::Single x, const Scene& scene)
    {
        if (dragX_ == ui::NoDrag || Rounded(x) == dragX_)
            return {dragX_, scene.barLeft, {}};
        dragX_ = Rounded(x);
        return {dragX_, BarMovedTo(x, scene), {}};
    }

    Outcome Release(forms::Single x, const Scene& scene)
    {
        if (dragX_ == ui::NoDrag)
            return {dragX_, scene.barLeft, {}};
        const forms::Single barLeft = Rounded(x) != dragX_ ? BarMovedTo(x, scene) : scene.barLeft;
        dragX_ = ui::NoDrag;
        const auto upper = static_cast<forms::Single>(double{scene.clientWidth} - 60);
        forms::Single width = upper;
        if (barLeft > 60 && barLeft < upper)
            width = static_cast<forms::Single>(double{barLeft} - double{scene.leftListLeft});
        else if (barLeft <= 60)
            width = 60;
        // A negative width is refused; the layout then rounds the width the list had, and
        // cannot move the list at all in a client too low for the panes.
        const forms::Single written = width >= 0 ? width : scene.leftWidth;
        const bool laidOut = PaneHeight(scene) >= 0;
        return {dragX_, barLeft, laidOut ? static_cast<forms::Single>(std::nearbyint(double{written})) : written};
    }

private:
    static std::int32_t Rounded(forms::Single x) { return static_cast<std::int32_t>(std::nearbyint(double{x})); }
    static double PaneHeight(const Scene& scene) { return double{scene.clientHeight} - double{scene.stripHeight} - 2; }
    // Refused, leaving the bar where it is, in a client too low for the panes.
    static forms::Single BarMovedTo(forms::Single x, const Scene& scene)
    {
        if (PaneHeight(scene) < 0)
            return scene.barLeft;
        return static_cast<forms::Single>(double{scene.barLeft} + double{x});
    }

    std::int32_t dragX_ = ui::NoDrag;
};

// One window, built on the stack, driven through one sequence.
class Run {
public:
    Run()
    {
        // Shown but not waited for: a sequence may begin before the window is on the screen.
        window_.Show();
        menuHeight_ = window_.Window()->height() - window_.Client()->height();
    }

    std::optional<Failure> Play(const std::vector<Step>& steps, bool whole)
    {
        if (auto broken = Tiled(); broken)
            return Failure{0, "the panes tile the client after the first layout", *broken};
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (auto broken = Apply(steps[i], whole)) {
                broken->step = i;
                return broken;
            }
        QCoreApplication::processEvents();
        if (ended_ && window_.Window()->isVisible())
            return Failure{steps.size() - 1, "the window is gone once pending events have run", "still visible"};
        return std::nullopt;
    }

private:
    QWidget* Widget(std::string_view name) const { return window_.form.Widget(name); }
    Box Geometry(std::string_view name)
    {
        const forms::Control& c = window_.form.ControlNamed(name);
        return {c.Left(), c.Top(), c.Width(), c.Height()};
    }

    struct Panes {
        Box left, bar, right;
        ui::FormState state;
        friend bool operator==(const Panes&, const Panes&) = default;
    };
    Panes Snapshot()
    {
        return {Geometry(ui::lstpers), Geometry(ui::Splitter), Geometry(ui::lstTel), window_.form1.State()};
    }

    // Where the pointer is in the client area for this step.
    QPointF Pointer(const Step& step) const
    {
        QWidget* bar = Widget(ui::Splitter);
        return step.onBar ? QPointF(bar->x() + 1, bar->y() + bar->height() / 2) : step.pointer;
    }

    DragModel::Scene SceneNow()
    {
        return {window_.form.ControlNamed(ui::Splitter).Left(),
                window_.form.ControlNamed(ui::lstpers).Left(),
                window_.form.ControlNamed(ui::lstpers).Width(),
                window_.form.ScaleWidth(),
                window_.form.ScaleHeight(),
                window_.form.ControlNamed(ui::Sbar).Height()};
    }

    // What the drag's rules make of a mouse event on the bar, from the scene before it.
    DragModel::Outcome Expected(const Step& step)
    {
        const DragModel::Scene scene = SceneNow();
        const forms::Single x = DragModel::EventX(Pointer(step).x(), scene.barLeft);
        switch (step.kind) {
        case Kind::Press:
        case Kind::DoubleClick: return model_.Press(step.button, x, scene);
        case Kind::Release: return model_.Release(x, scene);
        default: return model_.Move(x, scene);
        }
    }

    // Sends a mouse event to the bar and compares what it did with what the drag's rules make of it.
    std::optional<Failure> SendAsModelled(const Step& step)
    {
        if (ended_) {
            Send(step);
            return std::nullopt;
        }
        const DragModel::Outcome expected = Expected(step);
        Send(step);
        const Panes after = Snapshot();
        if (after.state.DragX != expected.dragX)
            return Failure{0, "DragX holds the rounded X of the last handled event",
                           "DragX " + std::to_string(after.state.DragX) + ", expected " +
                               std::to_string(expected.dragX)};
        if (expected.leftWidth) {
            if (after.left.width != *expected.leftWidth)
                return Failure{0, "a drop gives the left pane its width from the bar's place, clamped",
                               "left " + Text(after.left) + ", expected width " + Number(double{*expected.leftWidth})};
        } else if (after.bar.left != expected.barLeft) {
            return Failure{0, "the bar's left edge is on the pointer as of the last handled event",
                           "bar " + Text(after.bar) + ", expected left " + Number(double{expected.barLeft})};
        }
        return std::nullopt;
    }

    void Send(const Step& step)
    {
        QWidget* bar = Widget(ui::Splitter);
        const QPointF pointer = Pointer(step);
        const QPointF local = pointer - QPointF(bar->pos());
        const QPointF global = pointer + QPointF(window_.Client()->mapToGlobal(QPoint(0, 0)));
        const QEvent::Type type = step.kind == Kind::Press         ? QEvent::MouseButtonPress
                                  : step.kind == Kind::DoubleClick ? QEvent::MouseButtonDblClick
                                  : step.kind == Kind::Release     ? QEvent::MouseButtonRelease
                                                                   : QEvent::MouseMove;
        QMouseEvent event(type, local, local, global, step.button, step.buttons, step.modifiers);
        QApplication::sendEvent(bar, &event);
    }

    void ResizeClient(QSize client) { window_.Window()->resize(client.width(), client.height() + menuHeight_); }

    void ChooseExit()
    {
        QMenuBar* menuBar = window_.Menu();
        // A real click where the item shows; in a window too small to show it, its shortcut.
        if (menuBar->isVisible() && menuBar->rect().contains(menuBar->actionGeometry(window_.ExitItem())))
            window_.ClickExit();
        if (!window_.form.IsUnloaded())
            window_.ExitItem()->trigger();
    }

    std::optional<Failure> Apply(const Step& step, bool whole)
    {
        const Panes before = Snapshot();
        const QSize clientBefore = window_.Client()->size();
        const bool wasDragging = dragging_;
        std::optional<Failure> broken;

        switch (step.kind) {
        case Kind::Press:
        case Kind::DoubleClick:
            broken = SendAsModelled(step);
            // A left press starts a drag or starts it afresh; any other press ends one.
            dragging_ = step.button == Qt::LeftButton;
            break;
        case Kind::Release:
            broken = SendAsModelled(step);
            dragging_ = false;
            break;
        case Kind::Move: broken = SendAsModelled(step); break;
        case Kind::Resize: ResizeClient(step.client); break;
        case Kind::ProcessEvents: QCoreApplication::processEvents(); break;
        case Kind::Exit:
            if (window_.Window()->isVisible())
                ChooseExit();
            ended_ = true;
            break;
        case Kind::Close:
            if (QWindow* handle = window_.Window()->windowHandle())
                handle->close();
            ended_ = true;
            break;
        }

        if (ended_) {
            if (!endedAt_)
                endedAt_ = before;
            if (!window_.form.IsUnloaded())
                return Failure{0, "&Exit or a close unloads the window", ""};
            if (Snapshot() != *endedAt_)
                return Failure{0, "no event reaches the window once it has ended",
                               Text(endedAt_->state) + " became " + Text(window_.form1.State())};
            if (step.kind == Kind::Close && window_.Window()->isVisible())
                return Failure{0, "a window closed by the window manager is hidden at once", ""};
            if (step.kind == Kind::ProcessEvents && window_.Window()->isVisible())
                return Failure{0, "the window is gone once pending events have run", ""};
            return std::nullopt;
        }

        const Panes after = Snapshot();
        const bool dragX = after.state.DragX != ui::NoDrag;
        if (dragX != dragging_)
            return Failure{0, "DragX is NoDrag exactly when no drag is in progress",
                           std::string(dragging_ ? "dragging" : "not dragging") + ", DragX " +
                               std::to_string(after.state.DragX)};

        if (auto grey = BarIsGrey(); grey && *grey != dragging_)
            return Failure{0, "the bar is mid grey exactly while dragging",
                           std::string(dragging_ ? "dragging" : "not dragging") + ", bar " +
                               (*grey ? "grey" : "not grey")};

        if (step.kind == Kind::Resize || !wasDragging)
            listsAtPress_ = {after.left, after.right};
        else if (dragging_ && (after.left != listsAtPress_.first || after.right != listsAtPress_.second))
            return Failure{0, "the lists stay put from the press to the drop",
                           "left " + Text(listsAtPress_.first) + " became " + Text(after.left) + ", right " +
                               Text(listsAtPress_.second) + " became " + Text(after.right)};

        if (broken)
            return broken;

        const bool dropped = wasDragging && !dragging_;
        const QSize client = window_.Client()->size();
        if (dropped && client.width() >= 120) {
            const double width = after.left.width;
            if (!(width >= 60 && width <= client.width() - 60))
                return Failure{0, "a drop leaves the left pane in [60, W - 60]",
                               "width " + Number(width) + " in a client " + std::to_string(client.width()) + " wide"};
        }

        // A layout ran: at a drop, and at a resize that changed the client's size. Its input
        // is whole when the drop's width comes from whole pixels, or when a resize finds a
        // whole left width.
        const bool laidOut = dropped || (step.kind == Kind::Resize && client != clientBefore);
        const bool wholeInput = dropped ? whole : IsWhole(before.left.width);
        if (laidOut && wholeInput)
            if (auto gap = Tiled())
                return Failure{0, "the panes tile the client after a whole-number layout", *gap};
        return std::nullopt;
    }

    // Whether the bar shows mid grey; nothing when it has no area to show a colour in.
    std::optional<bool> BarIsGrey() const
    {
        QWidget* bar = Widget(ui::Splitter);
        if (bar->width() <= 0 || bar->height() <= 0)
            return std::nullopt;
        constexpr QRgb Unpainted = qRgb(1, 2, 3);
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Unpainted);
        bar->render(&pixel, QPoint(), QRegion(bar->width() / 2, bar->height() / 2, 1, 1), {});
        return pixel.pixel(0, 0) == qRgb(128, 128, 128);
    }

    // In a client with room for all three panes: the left list from the left edge, the bar
    // right after it and the right list to the right edge, with no gap and no overlap.
    std::optional<std::string> Tiled() const
    {
        const QSize client = window_.Client()->size();
        const int height = client.height() - Widget(ui::Sbar)->height() - 2;
        const QRect left = Widget(ui::lstpers)->geometry();
        const QRect bar = Widget(ui::Splitter)->geometry();
        const QRect right = Widget(ui::lstTel)->geometry();
        if (height < 0 || client.width() < left.width() + 3)
            return std::nullopt;
        const int w = left.width();
        if (left == QRect(0, 1, w, height) && bar == QRect(w, 1, 3, height) &&
            right == QRect(w + 3, 1, client.width() - w - 3, height))
            return std::nullopt;
        return "client " + std::to_string(client.width()) + " x " + std::to_string(client.height()) + ": left " +
               Text(left) + ", bar " + Text(bar) + ", right " + Text(right);
    }

    LiveWindow window_;
    int menuHeight_ = 0;
    bool dragging_ = false;
    bool ended_ = false;
    std::optional<Panes> endedAt_;
    std::pair<Box, Box> listsAtPress_;
    DragModel model_;
};

std::optional<Failure> Play(const std::vector<Step>& steps, bool whole)
{
    Run run;
    return run.Play(steps, whole);
}

// Drops chunks of steps, halving the chunk size, while the same rule still breaks.
std::vector<Step> Shrink(std::vector<Step> steps, bool whole, const std::string& rule)
{
    for (std::size_t chunk = steps.size() / 2; chunk >= 1;) {
        bool dropped = false;
        for (std::size_t start = 0; start < steps.size();) {
            std::vector<Step> candidate = steps;
            const auto first = candidate.begin() + static_cast<std::ptrdiff_t>(start);
            candidate.erase(first, first + static_cast<std::ptrdiff_t>(std::min(chunk, steps.size() - start)));
            if (const auto failure = Play(candidate, whole); failure && failure->rule == rule) {
                steps = std::move(candidate);
                dropped = true;
            } else {
                start += chunk;
            }
        }
        if (!dropped)
            chunk /= 2;
    }
    return steps;
}

// The sequence being played, for a sanitizer's report that ends the process before the
// test can say which sequence it was.
quint32 playingSeed = 0;
const std::vector<Step>* playing = nullptr;

[[maybe_unused]] void ReportPlayingSequence()
{
    std::fprintf(stderr,
                 "in the sequence of seed %u (replay alone: SPLITPANES_RANDOM_SEED=%u "
                 "SPLITPANES_RANDOM_SEQUENCES=1):\n",
                 playingSeed, playingSeed);
    if (playing != nullptr)
        for (std::size_t i = 0; i < playing->size(); ++i)
            std::fprintf(stderr, "  %zu. %s\n", i + 1, Describe((*playing)[i]).c_str());
}

quint32 SettingOr(const char* name, quint32 fallback)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

} // namespace

class RandomEventsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnUnexpectedWarnings(); }
    void initTestCase();
    void randomSequences_data();
    void randomSequences();
    void cleanupTestCase();

private:
    quint32 seed_ = 0;
    quint32 sequences_ = 0;
    std::size_t steps_ = 0;
};

void RandomEventsTest::initTestCase()
{
    FailOnUnexpectedWarnings();
    seed_ = SettingOr("SPLITPANES_RANDOM_SEED", QRandomGenerator::global()->generate());
    sequences_ = SettingOr("SPLITPANES_RANDOM_SEQUENCES", 3000);
    qInfo("seed %u, %u sequences (SPLITPANES_RANDOM_SEED, SPLITPANES_RANDOM_SEQUENCES)", seed_, sequences_);
#ifdef SPLITPANES_SANITIZED
    __sanitizer_set_death_callback(ReportPlayingSequence);
#endif
}

// In batches, each well inside the time Qt Test allows one row, however many sequences a
// run asks for.
void RandomEventsTest::randomSequences_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("count");
    constexpr quint32 Batch = 500;
    for (quint32 first = 0; first < sequences_; first += Batch) {
        const quint32 count = std::min(Batch, sequences_ - first);
        QTest::addRow("sequences %u to %u", first + 1, first + count) << first << count;
    }
}

void RandomEventsTest::randomSequences()
{
    QFETCH(quint32, first);
    QFETCH(quint32, count);

    for (quint32 n = first; n < first + count; ++n) {
        // Each sequence has a seed of its own, so that one sequence replays alone.
        const quint32 sequenceSeed = seed_ + n;
        Generator generator(sequenceSeed);
        const std::vector<Step> sequence = generator.Sequence();
        steps_ += sequence.size();
        playingSeed = sequenceSeed;
        playing = &sequence;
        const auto failure = Play(sequence, generator.Whole());
        playing = nullptr;
        if (!failure)
            continue;

        const std::vector<Step> shortest = Shrink(sequence, generator.Whole(), failure->rule);
        const auto shown = Play(shortest, generator.Whole());
        std::string report = "broken: " + failure->rule + "\nseed " + std::to_string(sequenceSeed) +
                             " (replay alone: SPLITPANES_RANDOM_SEED=" + std::to_string(sequenceSeed) +
                             " SPLITPANES_RANDOM_SEQUENCES=1), " + std::to_string(sequence.size()) +
                             " steps, shrunk to " + std::to_string(shortest.size()) +
                             (generator.Whole() ? ", whole pixels" : "") + ":\n";
        for (std::size_t i = 0; i < shortest.size(); ++i)
            report += "  " + std::to_string(i + 1) + ". " + Describe(shortest[i]) + "\n";
        if (shown)
            report += "after step " + std::to_string(shown->step + 1) + ": " + shown->detail;
        QFAIL(report.c_str());
    }
}

void RandomEventsTest::cleanupTestCase()
{
    qInfo("seed %u: %u sequences, %zu steps", seed_, sequences_, steps_);
}

QTEST_MAIN(RandomEventsTest)
#include "tst_random_events.moc"
