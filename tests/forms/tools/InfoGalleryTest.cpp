/*
 * Shoots the link selection dialog, the system information window on three pages, every catalogue
 * tab and the package chooser as gallery images. A shoot lambda shows a window and saves it under
 * a name. Each window is hidden afterwards, so the next shot stands alone. The catalogue and
 * package shots need the program folder laid out by the build. The home environment variable
 * points there for their span and is restored at the end. The configuration singleton is loaded
 * before the catalogue window and destroyed after it.
 */
#include "forms/script/TFormFileInfoViewer.h"
#include "forms/tools/TFormSelMode.h"
#include "forms/tools/TFormSystemInfo.h"
#include "forms/tools/TFormViewConfig.h"
#include "support/qt/Gallery.h"
#include "support/qt/QtTestApp.h"
#include "widgets/StringGrid.h"

#include "core/catalogue/ConfigurationManager.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace platform;

// The link selection, system information, catalogue and package windows in their main states.
TEST(InfoGallery, WindowsInTheirMainStates)
{
    qtTestApp();
    // Shows the window, then saves it; the name is streamed into the failure message so a failed
    // shot says which one.
    const auto shoot = [](QWidget &window, const char *name) {
        window.show();
        EXPECT_TRUE(saveToGallery(window, QString::fromLatin1(name))) << name;
    };

    TFormSelMode select;
    // One link option is made unavailable and another is checked, giving the state named
    // select-link-ip.
    select.SetLccTprAvailable(false);
    select.SetIpSsSignChecked(true);
    shoot(select, "select-link-ip");
    select.hide();

    // The window asks this lookup for each port: every port maps to /dev/ttyS(port - 1), so port 1
    // is /dev/ttyS0. Only port 1 gets properties; every other port comes back with them left as
    // default.
    TFormSystemInfo system(nullptr, [](int port) {
        TFormSystemInfo::PortRecord r;
        r.path = "/dev/ttyS" + std::to_string(port - 1);
        if (port == 1) {
            // The capability masks are filled only so the port page has values to list; no test
            // reads their bits.
            CommProperties p;
            p.maxBaud = baud115200;
            p.provCapabilities = 0x3FF;
            p.settableParams = 0x7F;
            p.settableBaud = 0xFFFFFFFF;
            p.settableData = 0x0F;
            p.settableStopParity = 0x1F05;
            r.properties = p;
        }
        return r;
    });
    shoot(system, "system-info-about");
    system.PageControl->setCurrentIndex(1);
    shoot(system, "system-info-port");
    // Switches to another port entry for the shot named system-info-inaccessible.
    system.ComboBoxPort->setCurrentIndex(1);
    shoot(system, "system-info-inaccessible");
    system.hide();

    // The catalogue and pictures of the program folder that the build lays out.
    const char *home = std::getenv("QUARNEL_HOME");
    // Copied before setenv, because the pointer returned by getenv need not stay valid once the
    // variable changes.
    const std::string oldHome = home ? home : "";
    ::setenv("QUARNEL_HOME", QUARNEL_BIN_DIR, 1);
    // The catalogue shots all need the loaded file, so the test stops here if loading fails.
    ASSERT_TRUE(
        ConfigurationManager::getInstance()->load((fs::path(QUARNEL_BIN_DIR) / "quarnel.csv").string()));
    {
        TFormViewConfig viewer;
        // Selects a whole row through its column-1 index and clears any earlier selection, so each
        // grid shows a highlighted entry.
        const auto select = [](StringGrid *grid, int row) {
            grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 1),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
        };
        select(viewer.StringGridAspect, 4);
        select(viewer.StringGridPictogram, 2);
        select(viewer.StringGridMatrixIndicator, 2);
        // One name per tab, indexed by tab number in the loop below, so PageControl must hold no
        // more tabs than there are names.
        const char *names[] = {"catalogue-sac",
                               "catalogue-aspects",
                               "catalogue-pictograms",
                               "catalogue-matrix-indicators",
                               "catalogue-message-signs",
                               "catalogue-vms",
                               "catalogue-ms3",
                               "catalogue-ms4",
                               "catalogue-intelligent-indicators"};
        for (int tab = 0; tab < viewer.PageControl->count(); ++tab) {
            viewer.PageControl->setCurrentIndex(tab);
            shoot(viewer, names[tab]);
        }
        viewer.hide();
    }
    // Destroyed so the loaded catalogue does not carry over into other tests.
    ConfigurationManager::destroyInstance();

    TFormFileInfoViewer packages;
    // Prepare takes a title, a folder and an extension; the test stops if it reports failure.
    ASSERT_TRUE(
        packages.Prepare("Select Diagnostics Package", std::string(QUARNEL_BIN_DIR) + "/Data/Diag/", ".dpk"));
    shoot(packages, "file-info-viewer");
    packages.hide();
    // Puts the variable back as it was: the old value if it was set, otherwise unset.
    if (home)
        ::setenv("QUARNEL_HOME", oldHome.c_str(), 1);
    else
        ::unsetenv("QUARNEL_HOME");
}
