#pragma once
// The X display as a user's program meets it, seen from a benchmark: when a program's top-level
// windows are mapped and unmapped (the moments a user sees them come and go), and keys pressed
// into a window through the server, so that they reach the program as a user's keys do.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

class XDisplay {
public:
    using Clock = std::chrono::steady_clock;

    struct Change {
        bool mapped = false; // false: unmapped
        uint32_t window = 0;
        int pid = 0; // the program that owns the window (its _NET_WM_PID), 0 when unknown
        std::string title;
        Clock::time_point at; // when the benchmark heard of it
    };

    // watchWindows: hear of the top-level windows mapped and unmapped (for next() and waitFor()).
    explicit XDisplay(bool watchWindows = true)
    {
        if (!std::getenv("DISPLAY"))
            return;
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        if (watchWindows) {
            const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        }
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
        xcb_flush(m_connection);
    }
    ~XDisplay()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool ok() const { return m_connection != nullptr; }

    // Why a benchmark has no display to measure on, for its error.
    static std::string missingText()
    {
        const char *name = std::getenv("DISPLAY");
        return (name && *name ? "cannot connect to the X display " + std::string(name)
                              : std::string("needs an X display, and DISPLAY is not set")) +
               " (scripts/bench runs the window benchmarks under Xvfb)";
    }

    // The next top-level window mapped or unmapped, waiting until the deadline.
    std::optional<Change> next(Clock::time_point deadline)
    {
        if (!m_connection)
            return std::nullopt;
        for (;;) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0 || xcb_connection_has_error(m_connection))
                    return std::nullopt;
                pollfd in{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&in, 1, static_cast<int>(std::min<long long>(left, 100)));
                continue;
            }
            const auto now = Clock::now();
            const uint8_t type = event->response_type & 0x7F;
            std::optional<Change> change;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect) {
                    change = Change{true, map->window, 0, {}, now};
                    // Read while the window is there; an unmap later reports what was read here.
                    m_known[map->window] = {property(map->window, m_pidAtom), title(map->window)};
                }
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto *unmap = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
                if (m_known.count(unmap->window))
                    change = Change{false, unmap->window, 0, {}, now};
            }
            std::free(event);
            if (change) {
                const Known &known = m_known[change->window];
                change->pid = known.pid;
                change->title = known.title;
                return change;
            }
        }
    }

    // Waits for the program's next window change that the test accepts.
    template <typename Accept>
    std::optional<Change> waitFor(int pid, Clock::time_point deadline, Accept accept)
    {
        while (std::optional<Change> change = next(deadline))
            if (change->pid == pid && accept(*change))
                return change;
        return std::nullopt;
    }

    // The keyboard's focus to the window, as a window manager gives it when the user clicks it.
    void focus(uint32_t window)
    {
        if (!m_connection)
            return;
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // A key pressed and released in the window, which takes the focus first, through the server:
    // the program reads it from its display connection as any key. keysym: an X key symbol (e.g.
    // 0xFFBF for F2, 0xFF0D Return).
    bool pressKey(uint32_t window, uint32_t keysym)
    {
        const uint8_t code = keycode(keysym);
        if (!m_connection || code == 0)
            return false;
        focus(window);
        for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = code;
            key.time = XCB_CURRENT_TIME;
            key.root = m_root;
            key.event = window;
            key.child = XCB_NONE;
            key.same_screen = 1;
            xcb_send_event(m_connection, 0, window,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char *>(&key));
        }
        xcb_flush(m_connection);
        return true;
    }

private:
    struct Known {
        int pid = 0;
        std::string title;
    };

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    int property(uint32_t window, xcb_atom_t name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        int value = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const int32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    std::string title(uint32_t window)
    {
        for (xcb_atom_t name : {m_nameAtom, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            std::string text;
            if (reply)
                text.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                            static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
            if (!text.empty())
                return text;
        }
        return {};
    }

    // The key code that gives the symbol unshifted, 0 when the keyboard has none.
    uint8_t keycode(uint32_t keysym)
    {
        if (!m_connection)
            return 0;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const uint8_t first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, first, static_cast<uint8_t>(count)),
            nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        uint8_t code = 0;
        for (int i = 0; i < count && code == 0; ++i)
            if (perCode > 0 && symbols[i * perCode] == keysym)
                code = static_cast<uint8_t>(first + i);
        std::free(reply);
        return code;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_nameAtom = XCB_ATOM_NONE;
    std::map<uint32_t, Known> m_known;
};
