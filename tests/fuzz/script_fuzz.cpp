// Feeds arbitrary script text to the interpreter: loaded as a script file (pre-pass, labels, the
// syntax check of every line), each line's literal text expanded, and each line parsed and executed
// as a terminal line would be. Whatever a script holds, loading and parsing must report it or take
// it, never read outside a buffer, throw past the interpreter or hang.
//
// Input: byte 0 chooses the mode (serial script, IP script, terminal); the rest is the script.
#include "support/ScriptedCommsDriver.h"

#include "comms/link/SettingsEvent.h"
#include "core/settings/Configuration.h"
#include "script/Parser.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"
#include "script/SyntaxException.h"
#include "script/TextExpander.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// One interpreter for the whole run, on a driver that never answers: sends are only queued.
struct Interpreter {
    Interpreter()
    {
        setenv("QUARNEL_HOME", QUARNEL_BIN_DIR, 0);
        Configuration::getInstance();
        processor = std::make_unique<Processor>(nullptr, nullptr, nullptr, &settingsEvent);
        manager = std::make_unique<ScriptManager>(&driver, processor.get());
        manager->attachToDriver();
        processor->setScriptManager(manager.get());
        folder =
            std::filesystem::temp_directory_path() / ("quarnel-script-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "main.scr").string();
    }
    ~Interpreter()
    {
        processor->stop(5000);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    SettingsEvent settingsEvent;
    ScriptedCommsDriver driver;
    std::unique_ptr<Processor> processor;
    std::unique_ptr<ScriptManager> manager;
    std::filesystem::path folder;
    std::string path;
};

Interpreter &interpreter()
{
    static Interpreter instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    static const int modes[] = {Parser::SerialScriptMode, Parser::IpScriptMode, Parser::TerminalMode};
    Interpreter &in = interpreter();
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);

    in.processor->clearScripts();
    in.processor->setMode(modes[data[0] % 3]);
    {
        std::ofstream out(in.path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    in.processor->openScript(in.path);

    std::array<int32_t, Processor::VariableCount> variables{};
    for (std::size_t i = 0; i < variables.size(); ++i)
        variables[i] = static_cast<int32_t>(i * 0x01010101u) - 7;
    Parser parser;
    std::size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 200; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        (void)TextExpander::expand(line, variables.data());
        try {
            parser.prepass(line, *in.processor);
        } catch (const SyntaxException &) {
        }
        parser.checkSyntax(line, *in.processor);
        parser.parseAndExecute(line, *in.processor);
    }
    in.processor->reset();
    return 0;
}
