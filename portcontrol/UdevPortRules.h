#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The values a rule sets on a port each time the port appears; an empty one is not kept.
struct KeptValues {
    std::optional<int> receiveTrigger; // bytes
    std::optional<int> latencyTimer;   // milliseconds
    bool empty() const { return !receiveTrigger && !latencyTimer; }
    bool operator==(const KeptValues &) const = default;
};

// How udev finds a port again when it appears: by its kernel name (a UART's follows its line and
// stays) or by a name udev gives a USB converter in /dev/serial (by its identity, or by the socket it
// is plugged into). Empty when the port has no name that a rule can carry safely.
struct PortMatch {
    std::string key;   // "KERNEL" or "SYMLINK"
    std::string value; // "ttyS0", "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
    bool empty() const { return key.empty(); }
    bool operator==(const PortMatch &) const = default;
};

// Pellvane's udev rules file, <root>/etc/udev/rules.d/99-pellvane.rules: one line per kept value,
//   ACTION=="add", SUBSYSTEM=="tty", KERNEL=="ttyS0", ATTR{rx_trig_bytes}="8"
// so that udev sets the value again whenever the port appears (at every start, at a re-plug). The
// file sorts after the system's rules that make the /dev/serial names. Lines of any other form
// are left as they are and never read as values. A link at the file's place is read through, as
// udev reads it, but never written through.
class UdevPortRules {
public:
    static constexpr const char *kFileName = "99-pellvane.rules";

    explicit UdevPortRules(std::filesystem::path root);

    std::filesystem::path file() const;

    // The match of a port by its kernel name (ttyS0); empty for a name a rule cannot carry.
    static PortMatch byKernelName(const std::string &port);
    // The match of a port by one of its /dev/serial names (/dev/serial/by-id/...); empty for any
    // other path, or a name with a character that could end the value or make it a pattern.
    static PortMatch byStableName(const std::string &path);

    // Why the file's values are not read (it is, or a link at its place leads to, something other
    // than a regular file: a folder, a FIFO, a device, /dev/null, nothing; it is too large or
    // unreadable), naming it; empty when it is read, or not there at all.
    std::string problem() const;

    // The values the file keeps for the port (the last line of each wins), read through a link as
    // udev reads it; none when there is no file, it is not read (problem()), or its lines hold no
    // valid value for the port.
    KeptValues read(const PortMatch &match) const;
    // Replaces the port's lines with the values given: 0, or the errno of the failure (EINVAL for an
    // empty match or a value out of its range; ELOOP for a link at the file's place, which is never
    // written through; the reading's errors for a file that is not read); then nothing is written,
    // and reason (when given) says why for a file of the wrong kind. The file is replaced whole by a
    // rename, so udev never reads half of it.
    int write(const PortMatch &match, const KeptValues &values, std::string *reason = nullptr) const;

private:
    std::filesystem::path m_folder;
};
