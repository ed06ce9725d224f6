// The program's entry: hands control to the toolkit with the one window to start with.
#include "toolkit/qt_application.h"
#include "toolkit/qt_form.h"
#include "ui/form1.h"
#include "ui/form1_definition.h"

int main()
{
    forms::Application application;
    forms::QtForm window(ui::Form1Definition());
    ui::Form1 form1(window);
    window.SetEvents(form1);
    application.Run(window);
    return 0;
}
