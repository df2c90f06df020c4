#pragma once

#include <windows.h>

#include <string>

// What a built Windows program file carries, read as the system reads it.
// The programs are built one folder above the tests.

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

// The file's manifest, empty when it has none.
std::string Manifest(const ResourceFile& file);

// Checks that the file's icon group "AAAA", the one the shell shows, holds
// the images of the programs' icon file (platform/windows/flag.ico) at
// their seven sizes, 32 bits a pixel.
void ExpectTheFlagIcon(const ResourceFile& file);
// Checks the file's version block: version 1.2.0 in its fixed part and in
// its texts, the product Velkaromba, the file's description, and its name
// as its internal name and, with ".exe", as its file name.
void ExpectVersionBlock(const ResourceFile& file, const std::string& description, const std::string& name);
