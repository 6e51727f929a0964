#include "core/settings/SerialPortChoices.h"

#include "core/settings/Configuration.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int firstPort = 1;
constexpr int lastPort = 255;
constexpr const char *uartPrefix = "ttyS";

// The number whose usual path is this UART's (ttyS2 is COM3); none for any other device.
std::optional<int> usualNumber(const std::string &name)
{
    if (name.rfind(uartPrefix, 0) != 0 || name.size() == std::string(uartPrefix).size() || name.size() > 7)
        return std::nullopt;
    int index = 0;
    for (std::size_t i = std::string(uartPrefix).size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        index = index * 10 + (name[i] - '0');
    }
    if (index + 1 > lastPort)
        return std::nullopt;
    return index + 1;
}

bool leadsTo(const std::string &path, const platform::PresentSerialPort &port)
{
    return path == port.devicePath ||
           std::find(port.stableNames.begin(), port.stableNames.end(), path) != port.stableNames.end();
}

} // namespace

std::string SerialPortChoice::text() const
{
    return "COM" + std::to_string(number) + "  " + path + (present ? "  (present)" : "");
}

std::vector<SerialPortChoice> serialPortChoices(const Configuration &settings,
                                                const std::vector<platform::PresentSerialPort> &present,
                                                const PresentPathTest &isPresentPath)
{
    std::array<std::string, lastPort + 1> paths;
    std::array<bool, lastPort + 1> mapped{};
    std::array<bool, lastPort + 1> taken{};
    for (int n = firstPort; n <= lastPort; ++n) {
        paths[n] = settings.getPortPath(n);
        mapped[n] = settings.hasPortPath(n);
    }
    std::vector<SerialPortChoice> first;
    std::vector<const platform::PresentSerialPort *> rest;
    // The numbers the settings give a device come first.
    for (const platform::PresentSerialPort &port : present) {
        int number = 0;
        for (int n = firstPort; n <= lastPort && number == 0; ++n)
            if (mapped[n] && !taken[n] && leadsTo(paths[n], port))
                number = n;
        if (number == 0) {
            rest.push_back(&port);
            continue;
        }
        taken[number] = true;
        first.push_back({number, paths[number], true});
    }
    // Then a UART's usual number, where the settings give it no other path.
    std::vector<const platform::PresentSerialPort *> unnumbered;
    for (const platform::PresentSerialPort *port : rest) {
        const std::optional<int> usual = usualNumber(port->name);
        if (usual && !mapped[*usual] && !taken[*usual]) {
            taken[*usual] = true;
            first.push_back({*usual, paths[*usual], true});
        } else {
            unnumbered.push_back(port);
        }
    }
    // Then any number whose path leads to something there now, that the list of ports does not
    // show (a pseudo-terminal, or a second number for a port present).
    if (isPresentPath)
        for (int n = firstPort; n <= lastPort; ++n)
            if (!taken[n] && isPresentPath(paths[n])) {
                taken[n] = true;
                first.push_back({n, paths[n], true});
            }
    // A converter without a number yet gets the lowest free one, under the name that survives a
    // re-plug. The number in use keeps its meaning, so that OK on other changes leaves it alone.
    const int inUse = settings.getPort();
    int next = firstPort;
    for (const platform::PresentSerialPort *port : unnumbered) {
        while (next <= lastPort && (taken[next] || mapped[next] || next == inUse))
            ++next;
        if (next > lastPort)
            break;
        taken[next] = true;
        first.push_back(
            {next, port->stableNames.empty() ? port->devicePath : port->stableNames.front(), true});
    }
    std::sort(first.begin(), first.end(),
              [](const SerialPortChoice &a, const SerialPortChoice &b) { return a.number < b.number; });

    std::vector<SerialPortChoice> choices = std::move(first);
    for (int n = firstPort; n <= lastPort; ++n)
        if (!taken[n])
            choices.push_back({n, paths[n], false});
    return choices;
}
