#pragma once
#include <string>

// One aspect that matrix indicators can show. Its id is its position in the catalogue's aspect
// list; the file name is its picture in the program's Aspects folder.
class Aspect {
public:
    Aspect(int id, std::string mnemonic, int sac, std::string fileName);
    virtual ~Aspect() = default;
    Aspect(const Aspect &) = delete;
    Aspect &operator=(const Aspect &) = delete;

    int getId() const { return m_id; }
    int getSac() const { return m_sac; }
    const std::string &getMnemonic() const { return m_mnemonic; }
    const std::string &getFileName() const { return m_fileName; }

private:
    const int m_id;
    const int m_sac;
    const std::string m_mnemonic;
    const std::string m_fileName;
};
