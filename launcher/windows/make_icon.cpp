// Writes the programs' file icon for Windows (platform/windows/flag.ico):
// the flag of icon.h at the window icon's seven sizes, each a 32-bit PNG
// image. The resource compiler only copies the file; it is made here, on a
// system whose wx reads and writes PNG, and kept in the tree.
//
//   vk-make-launcher-icon <file>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "icon.h"

namespace {

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string Png(int size)
{
    wxImage image = DrawFlagImage(size);
    wxMemoryOutputStream stream;
    image.SaveFile(stream, wxBITMAP_TYPE_PNG);
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vk-make-launcher-icon <file>\n");
        return 2;
    }
    wxInitializer wx;
    wxImage::AddHandler(new wxPNGHandler);
    std::vector<std::string> images;
    for (int size : kAppIconSizes)
        images.push_back(Png(size));

    // ICONDIR, then one ICONDIRENTRY an image (a size of 256 is written 0),
    // then the images.
    std::string file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); i++) {
        const int size = kAppIconSizes[i];
        file += static_cast<char>(size & 0xFF);
        file += static_cast<char>(size & 0xFF);
        file += '\0';  // no palette
        file += '\0';
        Put16(file, 1);   // planes
        Put16(file, 32);  // bits a pixel
        Put32(file, static_cast<uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::string& image : images)
        file += image;

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "vk-make-launcher-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
