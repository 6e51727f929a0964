#pragma once
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// What the single-instance lock asks of the users and groups of the system: who belongs to the
// group of a folder that its group may write. The system's answers come from the password and
// group databases; tests give answers of their own.
class AccountDatabase {
public:
    struct User {
        uid_t id;
        std::string name;
    };
    struct Group {
        std::string name;
        // The users whose primary group it is.
        std::vector<User> primaryOf;
        // Its member list, by user name.
        std::vector<std::string> members;
    };

    virtual ~AccountDatabase() = default;
    // The group of that id; none when the database does not know it.
    virtual std::optional<Group> group(gid_t id) const = 0;
    // The name of the user of that id; none when the database does not know it.
    virtual std::optional<std::string> userName(uid_t id) const = 0;

    // The system's password and group databases.
    static const AccountDatabase &system();
};
