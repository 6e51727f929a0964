#pragma once
#include "components/TAspectLookup.h"
#include "components/TBS4730LookUp.h"
#include "support/qt/QtTestApp.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <filesystem>

// A shown host window for the pictures (they are created when first shown), and the lookups the
// build draws into the program folder.
class MimicFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(1200, 900);
        host.show();
        const std::filesystem::path bin = QUARNEL_BIN_DIR;
        map.SetBS4730MapFile((bin / "bs4730.fnt").string());
        std::string message;
        for (const char *mnemonic :
             {"STOP", "20", "30", "40", "20R", "30R", "40R", "50R", "LDR", "NR", "RE", "OFF", "TT1"})
            aspects.addAspect(mnemonic, (bin / "Aspects" / (std::string(mnemonic) + ".bmp")).string(),
                              message);
    }

    static QColor at(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); }

    QApplication &app = qtTestApp(); // before any widget
    QWidget host;
    TBS4730LookUp map;
    TAspectLookup aspects;
};
