#pragma once
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// A sysfs tree of serial ports below a root folder, laid out as the kernel shows it: each
// /sys/class/tty/<port> with its attribute files and a `device` link into /sys/devices, whose
// `driver` link names the driver under /sys/bus/<bus>/drivers.
class FakeSysfsTree {
public:
    explicit FakeSysfsTree(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path &root() const { return m_root; }

    // A port of the 8250 family. With `serialBase`, as newer kernels show it: the tty's device is a
    // "port" below a "ctrl" of the serial-base bus, below the UART's own (PNP) device.
    void addUart(const std::string &port, std::optional<std::string> transmitFifo,
                 std::optional<std::string> receiveTrigger, bool serialBase = true,
                 const std::string &type = "4")
    {
        std::filesystem::path device;
        if (serialBase) {
            addDevice("pnp0/" + port, "pnp", "serial");
            addDevice("pnp0/" + port + "/ctrl", "serial-base", "ctrl");
            device = addDevice("pnp0/" + port + "/ctrl/port", "serial-base", "port");
        } else {
            device = addDevice("platform/serial8250/" + port, "platform", "serial8250");
        }
        const std::filesystem::path tty = addTty(port, device);
        write(tty / "type", type + "\n");
        if (transmitFifo)
            write(tty / "xmit_fifo_size", *transmitFifo);
        if (receiveTrigger)
            write(tty / "rx_trig_bytes", *receiveTrigger);
    }

    // A USB serial converter; the latency timer file only when given.
    void addUsb(const std::string &port, const std::string &driver, std::optional<std::string> latency)
    {
        const std::filesystem::path device = addDevice("usb1/1-1/" + port, "usb-serial", driver);
        addTty(port, device);
        link(m_root / "sys/bus/usb-serial/devices" / port, device);
        if (latency)
            write(device / "latency_timer", *latency);
    }

    // A port whose driver is known only by name (a USB modem, say).
    void addOther(const std::string &port, const std::string &bus, const std::string &driver)
    {
        addTty(port, addDevice("other/" + port, bus, driver));
    }

    // A virtual terminal: no device.
    void addVirtual(const std::string &port) { std::filesystem::create_directories(ttyFolder(port)); }

    // A port whose device link leads nowhere.
    void addBroken(const std::string &port)
    {
        std::filesystem::create_directories(ttyFolder(port));
        link(ttyFolder(port) / "device", m_root / "sys/devices/gone" / port);
    }

    // A name udev gives a device that stays the same when it is plugged in again:
    // /dev/serial/by-id/<name> -> ../../<port>.
    void addById(const std::string &name, const std::string &port) { addStableName("by-id", name, port); }
    // The name by the place the device is plugged into: /dev/serial/by-path/<name> -> ../../<port>.
    void addByPath(const std::string &name, const std::string &port) { addStableName("by-path", name, port); }

    // A path of the machine (/dev/pts/5, or a link to it) that the tree shows as it is outside, so
    // that a pty of the test is there to the reader.
    void addOutside(const std::filesystem::path &path)
    {
        const std::filesystem::path at = m_root / path.relative_path();
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_symlink(path, at);
    }

    std::filesystem::path ttyFolder(const std::string &port) const { return m_root / "sys/class/tty" / port; }
    std::filesystem::path latencyFile(const std::string &port) const
    {
        return m_root / "sys/bus/usb-serial/devices" / port / "latency_timer";
    }

    static std::string read(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::filesystem::path &file, const std::string &text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    void addStableName(const std::string &kind, const std::string &name, const std::string &port)
    {
        const std::filesystem::path folder = m_root / "dev/serial" / kind;
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(std::filesystem::path("../..") / port, folder / name);
    }

    std::filesystem::path addDevice(const std::string &path, const std::string &bus,
                                    const std::string &driver)
    {
        const std::filesystem::path device = m_root / "sys/devices" / path;
        const std::filesystem::path driverFolder = m_root / "sys/bus" / bus / "drivers" / driver;
        std::filesystem::create_directories(device);
        std::filesystem::create_directories(driverFolder);
        link(device / "driver", driverFolder);
        return device;
    }
    std::filesystem::path addTty(const std::string &port, const std::filesystem::path &device)
    {
        const std::filesystem::path tty = ttyFolder(port);
        std::filesystem::create_directories(tty);
        link(tty / "device", device);
        return tty;
    }
    static void link(const std::filesystem::path &at, const std::filesystem::path &target)
    {
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_directory_symlink(target, at);
    }

    std::filesystem::path m_root;
};
