/*
 * Checks the package chooser against a temporary folder of package description files. SetUp makes
 * a fresh folder with mkdtemp and writes four files: two complete lower-case ".dpk" files (one in
 * a sub-folder), one complete file with an upper-case extension, and one with only a package name.
 * The first test calls Prepare directly and reads the combo box, the description memo and
 * GetSelectedFile, including keyboard moves and a second Prepare on an empty folder. The second
 * test drives the modal chooseFile through a zero-delay timer that sends keys once the dialog's
 * loop is running. TearDown removes the whole folder.
 */
#include "forms/script/TFormFileInfoViewer.h"
#include "support/qt/QtTestApp.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileInfoViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing six X's in place, so the pattern goes in as writable data
        // and afterwards holds the created folder's path.
        std::string pattern = (fs::temp_directory_path() / "file-info-XXXXXX").string();
        // A null return means no folder was made, and the fatal assertion stops SetUp before any
        // file is written into a path that does not exist.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        package("a.dpk", "Indicator diagnostics", "Drive codes and status", "a.dpk");
        package("Sub/b.dpk", "Sign diagnostics", "Messages", "b.dpk");
        package("c.DPK", "Upper case", "Not listed", "c.DPK");
        // This file has a name but no description or file name, so it stands for an incomplete
        // entry that the first test expects the list to leave out.
        std::ofstream(folder / "d.dpk", std::ios::binary) << "[PackageInfo]\nPackageName=No file\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes one package file holding the three keys, with the target as its PackageFileName. It
    // makes any sub-folder in the path first, as "Sub/b.dpk" needs.
    void package(const std::string &file, const std::string &name, const std::string &description,
                 const std::string &target)
    {
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file, std::ios::binary)
            << "[PackageInfo]\nPackageName=" << name << "\nPackageDescription=" << description
            << "\nPackageFileName=" << target << "\n";
    }

    // Members are built in declaration order, so the application exists before the viewer widget
    // below is constructed.
    QApplication &app = qtTestApp();
    fs::path folder;
    TFormFileInfoViewer viewer;
};

} // namespace

TEST_F(FileInfoViewer, ListsThePackagesByNameWithTheChosenOnesDescription)
{
    ASSERT_TRUE(viewer.Prepare("Select Diagnostics Package", folder.string() + "/", ".dpk"));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Select Diagnostics Package"));
    // Only a.dpk and Sub/b.dpk count, which gives two entries.
    ASSERT_EQ(viewer.ComboBoxFileList->count(), 2)
        << "c.DPK and the one without full information are left out";
    EXPECT_EQ(viewer.ComboBoxFileList->itemText(0), QStringLiteral("Sign diagnostics"));
    EXPECT_EQ(viewer.MemoDesc->toPlainText(), QStringLiteral("Messages"));
    // The folder was passed with a trailing separator, and the selected path joins it with the
    // package's relative path.
    EXPECT_EQ(viewer.GetSelectedFile(), (folder / "Sub" / "b.dpk").string());

    viewer.show();
    viewer.activateWindow();
    // Keyboard focus and key clicks need an active window, so the test waits for activation before
    // checking focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    EXPECT_TRUE(viewer.ComboBoxFileList->hasFocus());
    QTest::keyClick(viewer.ComboBoxFileList, Qt::Key_Down);
    EXPECT_EQ(viewer.MemoDesc->toPlainText(), QStringLiteral("Drive codes and status"));
    EXPECT_EQ(viewer.GetSelectedFile(), (folder / "a.dpk").string());

    // Prepared again on an empty folder: nothing is left of the last list.
    fs::create_directories(folder / "empty");
    // Prepare returns false when no package is found, and the rest of the test checks that the
    // earlier list, description and selection are all cleared.
    EXPECT_FALSE(viewer.Prepare("Select Test Package", (folder / "empty").string() + "/", ".tpk"));
    EXPECT_EQ(viewer.ComboBoxFileList->count(), 0);
    EXPECT_TRUE(viewer.MemoDesc->toPlainText().isEmpty());
    EXPECT_TRUE(viewer.GetSelectedFile().empty());
}

TEST_F(FileInfoViewer, EnterTakesTheChosenPackageAndEscapeCancels)
{
    std::string file;
    // chooseFile blocks in a modal loop. A zero-delay single shot fires from inside that loop, so
    // the keys reach the open dialog. With the viewer as context, the shot is dropped if the
    // viewer is gone.
    QTimer::singleShot(0, &viewer, [this] {
        QTest::keyClick(viewer.ComboBoxFileList, Qt::Key_Down);
        QTest::keyClick(viewer.ComboBoxFileList, Qt::Key_Return);
    });
    // The main window names the folder without its final separator.
    EXPECT_EQ(viewer.chooseFile("Select Diagnostics Package", folder.string(), ".dpk", file),
              FileChooser::Chosen);
    // The result has the same form as when the folder is passed with a trailing separator.
    EXPECT_EQ(file, (folder / "a.dpk").string());

    file.clear();
    QTimer::singleShot(0, &viewer, [this] { QTest::keyClick(viewer.ComboBoxFileList, Qt::Key_Escape); });
    EXPECT_EQ(viewer.chooseFile("Select Diagnostics Package", folder.string(), ".dpk", file),
              FileChooser::Cancelled);
    EXPECT_TRUE(file.empty());

    // No timer is queued here, so a folder that does not exist has to give NoneFound without
    // waiting for a key.
    EXPECT_EQ(viewer.chooseFile("Select Test Package", (folder / "none").string(), ".tpk", file),
              FileChooser::NoneFound);
}
