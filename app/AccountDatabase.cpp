#include "app/AccountDatabase.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>

namespace {

constexpr size_t bufferStart = 1024;
constexpr size_t bufferLimit = 1 << 20;

// Runs a reentrant look-up of the databases with a buffer grown while it is too small; its error
// number (0: done).
template <typename LookUp> int lookUp(std::vector<char> &buffer, LookUp call)
{
    for (size_t size = bufferStart; size <= bufferLimit; size *= 2) {
        buffer.resize(size);
        if (const int failure = call(); failure != ERANGE)
            return failure;
    }
    return ERANGE;
}

std::string text(const char *value)
{
    return value ? value : "";
}

class SystemAccounts : public AccountDatabase {
public:
    std::optional<Group> group(gid_t id) const override
    {
        ::group entry{};
        ::group *found = nullptr;
        std::vector<char> buffer;
        if (lookUp(buffer, [&] { return ::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found); }) !=
                0 ||
            !found)
            return std::nullopt;
        Group result;
        result.name = text(found->gr_name);
        for (char **member = found->gr_mem; member && *member; ++member)
            result.members.emplace_back(*member);
        // Every user whose primary group it is: the member list leaves them out. A list that could
        // not be read to its end gives no answer, as a member might be missing from it.
        ::setpwent();
        int failure = 0;
        for (;;) {
            ::passwd user{};
            ::passwd *next = nullptr;
            failure =
                lookUp(buffer, [&] { return ::getpwent_r(&user, buffer.data(), buffer.size(), &next); });
            if (failure != 0 || !next)
                break;
            if (next->pw_gid == id)
                result.primaryOf.push_back({next->pw_uid, text(next->pw_name)});
        }
        ::endpwent();
        if (failure != 0 && failure != ENOENT)
            return std::nullopt;
        return result;
    }

    std::optional<std::string> userName(uid_t id) const override
    {
        ::passwd entry{};
        ::passwd *found = nullptr;
        std::vector<char> buffer;
        if (lookUp(buffer, [&] { return ::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found); }) !=
                0 ||
            !found || !found->pw_name)
            return std::nullopt;
        return std::string(found->pw_name);
    }
};

} // namespace

const AccountDatabase &AccountDatabase::system()
{
    static const SystemAccounts accounts;
    return accounts;
}
