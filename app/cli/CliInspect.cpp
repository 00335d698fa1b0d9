#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/XKMSettings.h"
#include "app/cli/CliBitmap.h"
#include "app/cli/CliSupport.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "app/cli/KelpmillCli.h"
#include "tonefile/XBuffer.h"
#include "tonefile/XFile.h"
#include "tonefile/XSetStream.h"
#include "tonefile/XStream.h"
#include "tonefile/XToneDataExport.h"
#include "tonefile/XToneDataReader.h"

namespace cli {

namespace {

const char* const kFilterNames[] = {"", "none", "left", "up", "average", "predictor"};

struct ItemName {
    uint32_t id;
    const char* name;
};

const ItemName kItemNames[] = {
    {km::kItemToneImage, "tone image"},
    {km::kItemThumbnail, "thumbnail"},
    {km::kItemFileInfo, "file information"},
    {km::kItemToneKind, "tone kind"},
    {km::kItemName, "name"},
    {km::kItemExpression, "expression"},
    {km::kItemImageKind, "image kind"},
    {km::kItemPitch, "cell pitch"},
    {km::kItemWidthPeriod, "horizontal repeat period"},
    {km::kItemHeightPeriod, "vertical repeat period"},
    {km::kItemDensityFrom, "density from"},
    {km::kItemDensityTo, "density to"},
    {km::kItemRepeat, "repeat"},
};

const char* ItemNameOf(uint32_t id) {
    for (const ItemName& item : kItemNames) {
        if (item.id == id) return item.name;
    }
    return "unknown item";
}

const char* TypeName(uint16_t type) {
    switch (type) {
        case XToneDataExport::kImage:
            return "image";
        case XToneDataExport::kText:
            return "text";
        case XToneDataExport::kInteger:
            return "integer";
        default:
            return "unknown";
    }
}

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// What an integer item's value means, in words.
std::string Meaning(uint32_t id, int32_t value) {
    const double fixed = value / 65536.0;
    switch (id) {
        case km::kItemToneKind:
            return value == km::kToneKindGreyScale ? "grey scale"
                   : value == km::kToneKindOther   ? "tone"
                                                   : "unknown";
        case km::kItemExpression:
            for (const km::ExpressionEntry& entry : km::kExpressionEntries) {
                if (entry.code == value && value != 0) {
                    return std::string(entry.alias) + " (" + InterfaceText(entry.text) + ")";
                }
            }
            return "unknown";
        case km::kItemImageKind:
            for (const km::ImageKindEntry& entry : km::kImageKindEntries) {
                if (entry.code == value) {
                    // Codes 1 stand for both "image" and "other".
                    return value == 1
                               ? "image or other"
                               : std::string(entry.alias) + " (" + InterfaceText(entry.text) + ")";
                }
            }
            return "unknown";
        case km::kItemPitch:
            return Format("%.4f pixels per line", fixed);
        case km::kItemWidthPeriod:
        case km::kItemHeightPeriod:
            return Format("%.4g pixels", fixed);
        case km::kItemDensityFrom:
        case km::kItemDensityTo:
            return Format("%.2f %%", fixed * 100.0);
        case km::kItemRepeat:
            return value == 1 ? "repeats" : "unknown";
        default:
            return "";
    }
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string ImageSummary(const XToneImageItem& image) {
    if (image.empty) return "no pixels";
    std::string text = std::to_string(image.width) + " x " + std::to_string(image.height) +
                       " pixels, " + std::to_string(image.pixelBytes) + " byte(s) per pixel, " +
                       (image.transposed ? "stored transposed" : "stored as is") + ", " +
                       (image.encoding == 3 ? "one bit per pixel" : "filtered bytes") + ", " +
                       std::to_string(image.compressedSize) + " bytes compressed";
    if (image.encoding == 2) {
        text += ", rows per filter:";
        for (int f = 1; f <= 5; ++f) {
            text += std::string(" ") + kFilterNames[f] + " " + std::to_string(image.filterRows[f]);
        }
    }
    return text;
}

std::string ImageJson(const XToneImageItem& image) {
    if (image.empty) return "\"empty\": true";
    std::string text = "\"empty\": false, \"width\": " + std::to_string(image.width) +
                       ", \"height\": " + std::to_string(image.height) +
                       ", \"pixelBytes\": " + std::to_string(image.pixelBytes) +
                       ", \"transposed\": " + (image.transposed ? "true" : "false") +
                       ", \"encoding\": " + std::to_string(image.encoding) +
                       ", \"encodingName\": " +
                       JsonString(image.encoding == 3 ? "one bit per pixel" : "filtered bytes") +
                       ", \"compressedSize\": " + std::to_string(image.compressedSize);
    if (image.encoding == 2) {
        text += ", \"filterRows\": {";
        for (int f = 1; f <= 5; ++f) {
            text += std::string(f > 1 ? ", " : "") + "\"" + kFilterNames[f] +
                    "\": " + std::to_string(image.filterRows[f]);
        }
        text += "}";
    }
    return text;
}

void PrintText(const std::string& path, const XToneDataReader& reader, FILE* out) {
    std::fprintf(out, "%s: tone data file, %d bytes, %d items\n", path.c_str(),
                 static_cast<int>(reader.FileLength()), static_cast<int>(reader.Items().size()));
    for (const XToneItem& item : reader.Items()) {
        std::fprintf(out, "  %3u %-24s %-7s ", static_cast<unsigned>(item.id), ItemNameOf(item.id),
                     TypeName(item.type));
        switch (item.type) {
            case XToneDataExport::kInteger: {
                const std::string meaning = Meaning(item.id, item.integer);
                std::fprintf(out, "%d%s%s\n", static_cast<int>(item.integer),
                             meaning.empty() ? "" : " = ", meaning.c_str());
                break;
            }
            case XToneDataExport::kText:
                std::fprintf(out, "\"%s\" (%u bytes)\n", ToUtf8(item.text, kGbk).c_str(),
                             static_cast<unsigned>(item.text.size()));
                break;
            case XToneDataExport::kImage:
                std::fprintf(out, "%s\n", ImageSummary(item.image).c_str());
                break;
            default:
                std::fprintf(out, "%u bytes\n", static_cast<unsigned>(item.payloadSize));
        }
    }
}

void PrintJson(const std::string& path, const XToneDataReader& reader, FILE* out) {
    std::fprintf(out, "{\n  \"file\": %s,\n  \"length\": %d,\n  \"items\": [",
                 JsonString(path).c_str(), static_cast<int>(reader.FileLength()));
    bool first = true;
    for (const XToneItem& item : reader.Items()) {
        std::string entry = "{\"id\": " + std::to_string(item.id) +
                            ", \"name\": " + JsonString(ItemNameOf(item.id)) +
                            ", \"type\": " + JsonString(TypeName(item.type));
        switch (item.type) {
            case XToneDataExport::kInteger:
                entry += ", \"value\": " + std::to_string(item.integer) +
                         ", \"meaning\": " + JsonString(Meaning(item.id, item.integer));
                break;
            case XToneDataExport::kText:
                entry += ", \"text\": " + JsonString(ToUtf8(item.text, kGbk)) +
                         ", \"bytes\": " + std::to_string(item.text.size());
                break;
            case XToneDataExport::kImage:
                entry += ", " + ImageJson(item.image);
                break;
            default:
                entry += ", \"payloadSize\": " + std::to_string(item.payloadSize);
        }
        std::fprintf(out, "%s\n    %s}", first ? "" : ",", entry.c_str());
        first = false;
    }
    std::fprintf(out, "\n  ]\n}\n");
}

}  // namespace

int Inspect(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    if (!ParseArguments(args, {}, {"--json"}, parsed, problem) || parsed.positional.size() != 1) {
        if (problem.empty()) problem = "give exactly one tone data file (try --help)";
        std::fprintf(err, "kelpmill-cli inspect: %s\n", problem.c_str());
        return kExitUsage;
    }
    const std::string& path = parsed.positional[0];
    std::unique_ptr<XFile> file(NewFile(path));
    if (!file->Exists() || file->IsFolder()) {
        std::fprintf(err, "kelpmill-cli inspect: %s: no such file\n", path.c_str());
        return kExitError;
    }
    XToneDataReader reader(*file, false);
    if (parsed.Flag("--json")) {
        PrintJson(path, reader, out);
    } else {
        PrintText(path, reader, out);
    }
    return kExitOk;
}

int Extract(const std::vector<std::string>& args, FILE* out, FILE* err) {
    Arguments parsed;
    std::string problem;
    if (!ParseArguments(args, {"--item", "-o"}, {}, parsed, problem) ||
        parsed.positional.size() != 1 || !parsed.Has("--item") || !parsed.Has("-o")) {
        if (problem.empty()) problem = "give one tone data file, --item and -o (try --help)";
        std::fprintf(err, "kelpmill-cli extract: %s\n", problem.c_str());
        return kExitUsage;
    }
    const std::string& item = parsed.Value("--item");
    if (item != "111" && item != "112") {
        std::fprintf(err, "kelpmill-cli extract: --item must be 111 or 112\n");
        return kExitUsage;
    }
    const std::string& path = parsed.positional[0];
    std::unique_ptr<XFile> file(NewFile(path));
    if (!file->Exists() || file->IsFolder()) {
        std::fprintf(err, "kelpmill-cli extract: %s: no such file\n", path.c_str());
        return kExitError;
    }
    XToneDataReader reader(*file, true);
    const XToneItem* found = reader.Find(static_cast<uint32_t>(std::atoi(item.c_str())));
    if (!found || found->type != XToneDataExport::kImage) {
        std::fprintf(err, "kelpmill-cli extract: %s holds no item %s\n", path.c_str(),
                     item.c_str());
        return kExitError;
    }
    if (found->image.empty || found->image.pixels.empty()) {
        std::fprintf(err, "kelpmill-cli extract: item %s has no pixels\n", item.c_str());
        return kExitError;
    }
    const XToneImageItem& image = found->image;
    const int32_t pixelBytes = static_cast<int32_t>(image.pixelBytes);
    const std::vector<uint8_t> bytes =
        GreyBitmap(image.pixels.data(), image.width, image.height, pixelBytes,
                   image.width * pixelBytes, 0);  // a tone data file keeps no resolution
    // Decoding polls nothing; an interrupt that came meanwhile still stops
    // the tool before it writes.
    if (ConsoleProgress::Interrupted()) return kExitCancelled;
    WriteBytes(parsed.Value("-o"), bytes);
    std::fprintf(out, "%s\n", parsed.Value("-o").c_str());
    return kExitOk;
}

}  // namespace cli
