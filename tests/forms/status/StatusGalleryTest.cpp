#include "StatusWindowFixture.h"

#include "devices/IndicatorTestSupport.h"
#include "support/qt/Gallery.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <map>

// Pictures of the status window with every panel, the message list in both views and the LCC
// tree, each after a few frames from the site model.
TEST_F(StatusWindowTest, GalleryOfEveryPanel)
{
    addEveryKind();
    // Something to show: a SET with amber lanterns on the EMI, a message on the text signs.
    acknowledged(frame(1, 0x20, 0, 0x60));
    feed(frame(1, 0x23, 0, 0x60));
    for (uint8_t address : {uint8_t(2), uint8_t(6), uint8_t(8), uint8_t(10), uint8_t(12)}) {
        for (const char *pair : {"SL", "OW"})
            acknowledged(frame(address, 0x2B, static_cast<uint8_t>(pair[0]), static_cast<uint8_t>(pair[1])));
        acknowledged(frame(address, 0x2C, 0x80, 0x00));
    }
    // The intelligent indicators (the EMI94xx and the indicator parts of the Int signs): L50 set
    // and confirmed, FLASH tested and passed, a test of L40 answered for L70, the heater test
    // awaited.
    for (uint8_t part : {uint8_t(11), uint8_t(13), uint8_t(14)}) {
        acknowledged(indicator::set(part, 5));
        feed(indicator::status(part, indicator::setCorrectly, 5));
        acknowledged(indicator::test(part, 7));
        feed(indicator::testResult(part, 7, 0));
        acknowledged(indicator::test(part, 4));
        feed(indicator::testResult(part, 8, 0));
        acknowledged(indicator::test(part, 0));
    }
    const std::map<Type, const char *> resultPages = {{Type::MS3Normal, "status_ms3_results"},
                                                      {Type::MS3Int, "status_ms3int_results"},
                                                      {Type::MS4Int, "status_ms4int_results"}};
    for (const Kind &kind : everyKind()) {
        // As F9 does: the window is put on the device while hidden, then shown.
        m_window->hide();
        m_window->SetAddress(kind.address);
        m_window->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(saveToGallery(*m_window, QString::fromLatin1(kind.picture))) << kind.picture;
        const auto results = resultPages.find(kind.type);
        if (auto *tabs = m_window->panel(kind.panel)->findChild<QTabWidget *>();
            tabs && results != resultPages.end()) {
            tabs->setCurrentIndex(1);
            QCoreApplication::processEvents();
            EXPECT_TRUE(saveToGallery(*m_window, QString::fromLatin1(results->second)));
            tabs->setCurrentIndex(0);
        }
    }
    m_window->SetAddress(1);
    m_window->RadioButtonMsgList->setChecked(true);
    m_window->RadioButtonMsgListClick();
    m_window->UpdateMessageGrid(m_transponder.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(saveToGallery(*m_window, QStringLiteral("status_message_list")));

    addIp(Type::EMS, "EMS2x16", "127.0.0.1:4001");
    m_window->SetMode(1);
    m_window->SetIpAddress("127.0.0.1:4001");
    m_window->RadioButtonMsgList->setChecked(true);
    m_window->RadioButtonMsgListClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(saveToGallery(*m_window, QStringLiteral("status_message_list_ip")));
    m_window->RadioButtonSignInfo->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(saveToGallery(*m_window, QStringLiteral("status_ems_ip")));

    COBS::getInstance()->addLCC(1, "LCC1");
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(1);
    lcc->addTransponder(010, "TPR10");
    DeviceFactory::Entry emi;
    emi.type = Type::EMI;
    emi.mnemonic = "EMI442";
    emi.address = 3;
    DeviceFactory::create(*lcc->getTransponder(010), emi);
    m_window->SetMode(2);
    const uint8_t polled[] = {010};
    m_window->SetLccSelection(010, polled, 1, 1);
    m_window->TreeViewLCCTpr->expandAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(saveToGallery(*m_window, QStringLiteral("status_lcc_tree")));
}
