#include "app/mainform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Scorvane 6");
    QApplication::setOrganizationName("Quorvan Software");
    TMainForm frame;
    frame.show();
    return app.exec();
}
