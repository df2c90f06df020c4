#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What a built Windows program file carries, read as the system reads it:
// its resources, its version block's texts and the subsystem its header
// names. The programs are built one folder above the tests.

// The full path of the program file of that name beside the test
// programs' folder.
std::wstring BuiltProgram(const std::wstring& fileName);

// A program file loaded as a module of resources only, freed with it.
class ResourceFile {
public:
    explicit ResourceFile(const std::wstring& path);
    ~ResourceFile();
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    HMODULE get() const { return module_; }
    // The bytes of a resource, empty when there is none.
    std::string Bytes(const wchar_t* name, const wchar_t* type) const;

private:
    HMODULE module_ = nullptr;
};

// One image of an icon group: its width and height (256 is written 0),
// its bits a pixel and the icon resource that holds it.
struct IconEntry {
    int width, height, bits, id;
};
// The images of the icon group of that name, in its order; empty when the
// file has no such group.
std::vector<IconEntry> IconGroup(const ResourceFile& file, const wchar_t* name);

// A text of a version block's US English string table, in UTF-8; empty
// when it has none of that name.
std::string VersionValue(const std::string& block, const wchar_t* key);
// The file version of the block's fixed part, as "major.minor.patch.build";
// empty when it has none.
std::string FixedFileVersion(const std::string& block);
