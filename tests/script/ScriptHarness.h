#pragma once
#include "support/Patience.h"
#include "support/RecordingSink.h"
#include "support/ScriptedCommsDriver.h"
#include "support/TempProgramFolder.h"

#include "comms/link/SettingsEvent.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The fake driver of the harness; with stuckSettings its thread never applies the settings that
// the end of a run asks for.
class HarnessDriver : public ScriptedCommsDriver {
public:
    explicit HarnessDriver(SettingsEvent &event) : m_event(event) {}
    uint64_t applySettingsAndSignal() override
    {
        {
            std::lock_guard<std::mutex> lock(m_callsMutex);
            m_calls.push_back("apply");
        }
        return stuckSettings ? m_event.request() : 0;
    }
    void setRetries(int retries) override
    {
        std::lock_guard<std::mutex> lock(m_callsMutex);
        m_calls.push_back("retries " + std::to_string(retries));
    }
    // The settings calls the driver had, oldest first: "retries n" and "apply".
    std::vector<std::string> settingsCalls()
    {
        std::lock_guard<std::mutex> lock(m_callsMutex);
        return m_calls;
    }
    std::atomic<bool> stuckSettings{false};

private:
    SettingsEvent &m_event;
    std::mutex m_callsMutex;
    std::vector<std::string> m_calls;
};

// An interpreter in a temporary program folder: fresh settings, a recording main window, the
// script manager on a fake driver thread that answers every frame. Scripts are written into
// Data/Script.
class ScriptHarness {
public:
    explicit ScriptHarness(int mode = Parser::SerialScriptMode, bool startDriver = true,
                           IpSlaveLookup *slaves = nullptr)
    {
        Configuration::destroyInstance();
        sink = std::make_shared<RecordingSink>();
        Signaller::setSink(sink);
        scriptFolder = folder.path() / "Data" / "Script";
        std::filesystem::create_directories(scriptFolder);
        processor = std::make_unique<Processor>(nullptr, nullptr, slaves, &settingsEvent);
        manager = std::make_unique<ScriptManager>(&driver, processor.get());
        manager->attachToDriver();
        processor->setScriptManager(manager.get());
        processor->setMode(mode);
        if (startDriver)
            driver.start(0);
    }
    ~ScriptHarness()
    {
        processor->stop(5000);
        driver.stop(5000);
        processor.reset();
        manager.reset();
        Signaller::setSink(nullptr);
        Configuration::destroyInstance();
    }

    // Writes a script file (lines joined with CR LF) under Data/Script; returns its path.
    std::string write(const std::string &relative, const std::vector<std::string> &lines,
                      const std::string &lineEnd = "\r\n")
    {
        const std::filesystem::path path = scriptFolder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < lines.size(); ++i)
            out << lines[i] << (i + 1 < lines.size() ? lineEnd : "");
        return path.string();
    }

    bool open(const std::vector<std::string> &lines)
    {
        return processor->openScript(write("main.scr", lines));
    }

    // Starts the interpreter thread and a run (or a step), as the main window does.
    void run(bool step = false)
    {
        if (!processor->isRunning()) {
            processor->reset();
            processor->start(0);
        }
        processor->startScript(step);
    }

    // Waits in real time (bounded) for a condition.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = patientWaitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Runs the loaded script to its end.
    bool runToEnd(int timeoutMs = patientWaitMs)
    {
        run();
        return sink->waitFor(WM_SCRIPT_ENDED, timeoutMs) &&
               waitUntil([&] { return !processor->isRunning(); });
    }

    std::vector<std::string> displayed()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < processor->getDisplayMessageCount(); ++i)
            texts.push_back(processor->getDisplayMessage(i));
        return texts;
    }

    std::vector<std::string> runtimeErrors()
    {
        std::vector<std::string> texts;
        int line;
        std::string text;
        for (int i = 0; processor->getRuntimeError(i, line, text); ++i)
            texts.push_back(std::to_string(line) + " " + text);
        return texts;
    }

    std::vector<std::string> syntaxErrors()
    {
        std::vector<std::string> texts;
        int line;
        std::string text;
        for (int i = 0; processor->getSyntaxError(i, line, text); ++i)
            texts.push_back(std::to_string(line) + " " + text);
        return texts;
    }

    TempProgramFolder folder;
    std::filesystem::path scriptFolder;
    std::shared_ptr<RecordingSink> sink;
    SettingsEvent settingsEvent;
    HarnessDriver driver{settingsEvent};
    std::unique_ptr<Processor> processor;
    std::unique_ptr<ScriptManager> manager;
};
