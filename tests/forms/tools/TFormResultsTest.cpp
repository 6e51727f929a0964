#include "forms/tools/TFormResults.h"

#include "support/FileText.h"
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ResultsformTest : public ::testing::Test {
protected:
    ResultsformTest()
    {
        fs::create_directories(folder.path() / "LOG");
        first = folder.path() / "LOG" / "SCR_2026_12_15_01_02_03(1).LOG";
        second = folder.path() / "LOG" / "TPR_2026_12_15_04_05_06(1).LOG";
        std::ofstream(first, std::ios::binary) << "first log line\r\nsecond line\r\n";
        std::ofstream(second, std::ios::binary) << "other log\r\n";
        pdf = folder.path() / "printed.pdf";
        viewer.Printer().setOutputFormat(QPrinter::PdfFormat);
        viewer.Printer().setOutputFileName(QString::fromStdString(pdf.string()));
    }

    QString text() const { return viewer.RichEditLogViewer->toPlainText(); }

    bool app = (qtTestApp(), true);
    TempProgramFolder folder;
    ScriptedMessageBox boxes;
    TFormResults viewer{&boxes};
    fs::path first, second, pdf;
};

TEST_F(ResultsformTest, LoadsALogAndCaptionsItWithItsFileName)
{
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Log Viewer"));
    EXPECT_FALSE(viewer.ButtonPrint->isEnabled());
    ASSERT_TRUE(viewer.LoadLogFile(first.string()));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Log Viewer - SCR_2026_12_15_01_02_03(1).LOG"));
    EXPECT_EQ(text(), QStringLiteral("first log line\nsecond line\n"));
    EXPECT_TRUE(viewer.ButtonPrint->isEnabled());
    EXPECT_TRUE(viewer.RichEditLogViewer->isReadOnly());

    // SHOWLOG of a missing file: Print off, text and caption as they were.
    EXPECT_FALSE(viewer.LoadLog((folder.path() / "LOG" / "none.LOG").string()));
    EXPECT_FALSE(viewer.ButtonPrint->isEnabled());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Log Viewer - SCR_2026_12_15_01_02_03(1).LOG"));
    EXPECT_EQ(text(), QStringLiteral("first log line\nsecond line\n"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ResultsformTest, PrintsTheLogTitledWithItsPath)
{
    ASSERT_TRUE(viewer.PrintLogFile(second.string()));
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.Printer().docName(), QString::fromStdString(second.string()));
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(text(), QStringLiteral("other log\n"));
}

TEST_F(ResultsformTest, PrintLogOfAMissingFileReportsItAndPrintsNothing)
{
    ASSERT_TRUE(viewer.LoadLogFile(first.string()));
    const std::string missing = (folder.path() / "LOG" / "none.LOG").string();
    EXPECT_FALSE(viewer.PrintLog(missing));
    EXPECT_FALSE(fs::exists(pdf)) << "the log shown before must not be printed";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(missing), std::string::npos);
    EXPECT_EQ(boxes.shown[0].icon, MessageBox::Icon::Error);
    EXPECT_FALSE(viewer.ActionPrintLog->isEnabled());
}

TEST_F(ResultsformTest, KeysPrintAndCloseTheShownViewer)
{
    ASSERT_TRUE(viewer.LoadLogFile(first.string()));
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    EXPECT_TRUE(viewer.RichEditLogViewer->hasFocus());
    QTest::keyClick(viewer.RichEditLogViewer, Qt::Key_P);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(viewer.Printer().docName(), QStringLiteral("SCR_2026_12_15_01_02_03(1).LOG"));
    QTest::keyClick(viewer.RichEditLogViewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    EXPECT_EQ(text(), QStringLiteral("first log line\nsecond line\n"));
    QTest::keyClick(viewer.RichEditLogViewer, Qt::Key_X);
    EXPECT_FALSE(viewer.isVisible());
}

} // namespace
