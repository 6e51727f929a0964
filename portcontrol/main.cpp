// Pellvane: sets the FIFO and latency values of the serial ports' drivers. Quarnel starts it from
// its menu, without arguments.
#include "Fifoform.h"
#include "PortMessages.h"
#include "PosixUartIoctl.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class MessageBoxes : public PortMessages {
public:
    void showMessage(const std::string &text) override
    {
        // Over the window, which stays on top.
        QWidget *window = QApplication::activeWindow();
        QMessageBox::information(window, window ? window->windowTitle() : QString(),
                                 QString::fromLatin1(text.c_str()));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    fonts::useDesignFace();
    PosixUartIoctl ioctl;
    MessageBoxes messages;
    TFormPellvane window("/", ioctl, messages);
    window.show();
    return application.exec();
}
