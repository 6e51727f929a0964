#pragma once
// The settings dialogs against the real settings: a temporary program folder whose settings file
// the test writes, the settings singleton read from it, and the written file read back by section.
#include "core/settings/Configuration.h"
#include "support/FileText.h"
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest() { qtTestApp(); }
    void TearDown() override { Configuration::destroyInstance(); }

    std::filesystem::path iniPath() const { return m_folder.path() / Configuration::fileName; }

    // Writes the settings file and reads it as the program does at start-up.
    Configuration *storeSettings(const std::string &text)
    {
        std::ofstream(iniPath(), std::ios::binary) << text;
        Configuration::destroyInstance();
        return Configuration::getInstance();
    }

    // The named sections of the settings file, with LF line ends, one after the other.
    std::string writtenSections(const std::vector<std::string> &names) const
    {
        std::string text = readFile(iniPath());
        std::string lf;
        for (char c : text)
            if (c != '\r')
                lf += c;
        std::string result;
        for (const std::string &name : names) {
            const std::size_t begin = lf.find("[" + name + "]\n");
            if (begin == std::string::npos)
                continue;
            std::size_t end = lf.find("\n\n", begin);
            end = end == std::string::npos ? lf.size() : end + 1;
            result += lf.substr(begin, end - begin);
        }
        return result;
    }

    static std::string expected(const std::string &name)
    {
        return readFile(std::filesystem::path(QUARNEL_SOURCE_DIR) / "tests/forms/settings/expected" / name);
    }

    // Shows the dialog as the main window does and makes it the active window, so that keys reach it.
    static void showActive(QDialog &dialog)
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Types a text into a field, replacing what it shows.
    static void typeInto(QWidget *field, const QString &text)
    {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    TempProgramFolder m_folder;
};
