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
    // Over the window, which stays on top, whether or not it is active yet.
    QWidget *window = nullptr;

    void showMessage(const std::string &text) override
    {
        QMessageBox::information(window, window ? window->windowTitle() : QString(),
                                 QString::fromStdString(text));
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
    messages.window = &window;
    window.show();
    return application.exec();
}
