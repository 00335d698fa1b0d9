/*
 * Runs one command line of the console program. Run chooses the command by its first argument,
 * answers help and version itself, and hands make, pattern, inspect and extract the remaining
 * arguments. The helpers here do the shared work of those commands: splitting options into an
 * Arguments record, making file objects from UTF-8 paths, and turning errors into messages and
 * exit codes. Every message and the help text go through Say, which picks the English or the
 * Chinese wording. Interrupts are routed to cancellation before any command starts, and any
 * exception a command throws becomes exit code 1, or 130 when the error carries no message text.
 */
#include "app/cli/KelpmillCli.h"

#include <zlib.h>

#include <cstring>
#include <exception>
#include <new>

#include "app/XKMError.h"
#include "app/cli/CliLanguage.h"
#include "app/cli/CliSupport.h"
#include "app/cli/CliText.h"
#include "app/cli/ConsoleProgress.h"
#include "framework/XError.h"
#include "tonefile/XFile.h"
#include "tonefile/XString.h"

#ifdef _WIN32
#include "framework/win/WinApi.h"
#endif

namespace cli {

namespace {

// The usage text. Run prints it to standard output for --help, -h or help and returns 0, and
// prints it to standard error with exit code 2 when no argument is given; the exit codes it lists
// are those of ExitCode.
const char kHelp[] =
    "Usage: kelpmill-cli COMMAND ...\n"
    "\n"
    "  make TONE.bmp... [options]     make a tone data file from each tone image (BMP or\n"
    "                                 PNG), or again from a tone data file, whose images\n"
    "                                 and settings the options change\n"
    "      --thumbnail T.bmp|auto     catalogue picture (BMP or PNG), at most 48 x 48 pixels;\n"
    "                                 auto cuts it from the tone image's top-left corner\n"
    "      --expression E             none, greyscale, screen, hung-screen, sand, lines,\n"
    "                                 dither, stipple, sand-screen or other\n"
    "      --lines N                  screen line count (screen, sand, lines, other)\n"
    "      --image-kind K             image, smear, shading or other\n"
    "      --name TEXT                name (image kinds image and other)\n"
    "      --density A | A-B          density in percent; a range for shading and other\n"
    "      --repeat                   the density range repeats (shading and other)\n"
    "      --size none|horizontal|vertical|both\n"
    "                                 which side of the tile is one repeat period\n"
    "      --info TEXT                file information\n"
    "      --dpi N                    resolution to use instead of the bitmap's (1 to 10000)\n"
    "      -o OUT.tdt                 output file (default: the tone image's name with\n"
    "                                 the extension .tdt, in the current folder); only\n"
    "                                 with one tone image\n"
    "      -d DIR                     put each output into DIR under its default name\n"
    "      --jobs N                   make N files at once (default: one per processor)\n"
    "    List entries may also be given by their index or their own text.\n"
    "\n"
    "  pattern KIND [options] [make options] [-o OUT.tdt] [--bmp OUT.bmp]\n"
    "                                 make a seamless tone tile and its tone data file\n"
    "      KIND                       screen, lines, sand, dither, stipple or cross\n"
    "      --lines L                  lines per inch (screen, lines, cross); grain size (sand)\n"
    "      --angle A                  degrees (screen, cross: default 45; lines: default 0,\n"
    "                                 running horizontally)\n"
    "      --shape round|euclidean|square|diamond|ellipse   screen dots (default round)\n"
    "      --shape straight|wave|zigzag   lines (default straight)\n"
    "      --amplitude A --wavelength W   a wave's size in line pitches (0.33, 4)\n"
    "      --matrix 4|8|16|blue       dither: Bayer matrix side, or blue noise\n"
    "      --dot D                    stipple dot diameter in pixels (default 4)\n"
    "      --grain G                  sand grain size in pixels (default dpi / lines)\n"
    "      --seed N                   sand and stipple (default 1)\n"
    "      --density P | A-B          ink in percent; a range makes a gradation\n"
    "      --gradient horizontal|vertical  --length N  [--repeat]   the gradation\n"
    "      --dpi N                    resolution (1 to 10000, default 600)\n"
    "      --grey                     anti-aliased edges instead of ink and paper\n"
    "      --max-size N               largest tile side searched (default 2048)\n"
    "      --min-size N               repeat the tile until each side reaches N\n"
    "      --tolerance P[,D]          line count in percent, angle in degrees\n"
    "                                 (default 0.5,0.25)\n"
    "      --thumbnail T.bmp|auto|none    auto (the default) cuts it from the tile;\n"
    "                                 none leaves it out\n"
    "      --name, --info, --size as for make; -o defaults to a name from the kind\n"
    "      and parameters; --bmp also writes the tile as a grey bitmap\n"
    "\n"
    "  inspect FILE.tdt... [--json]   list every item of tone data files; --json with\n"
    "                                 several files prints one JSON array\n"
    "  extract FILE.tdt --item 111|112 -o OUT.bmp\n"
    "                                 write the tone image (111) or thumbnail (112)\n"
    "                                 as an 8-bit grey bitmap\n"
    "\n"
    "  --version                      program version and the zlib it was built with\n"
    "\n"
    "Messages follow the locale (LC_ALL, LC_MESSAGES, LANG): Chinese for zh, else English.\n"
    "Exit codes: 0 done, 1 error (in a batch: some file failed), 2 wrong usage,\n"
    "130 cancelled (Ctrl-C).\n";

// The same usage in Chinese; Say returns it in place of kHelp when the Chinese wording is chosen.
const char kHelpChinese[] =
    "用法: kelpmill-cli 命令 ...\n"
    "\n"
    "  make 网纸图像.bmp... [选项]     从每个网纸图像生成网纸文件；也可给网纸文件，\n"
    "                                 以其图像和设置为初始值，由选项修改\n"
    "      --thumbnail T.bmp|auto     缩略图，最大 48 x 48 像素；auto 从网纸图像左上角截取\n"
    "      --expression E             none, greyscale, screen, hung-screen, sand, lines,\n"
    "                                 dither, stipple, sand-screen 或 other\n"
    "      --lines N                  线数（screen, sand, lines, other）\n"
    "      --image-kind K             image, smear, shading 或 other\n"
    "      --name 文字                名称（图像种类 image 和 other）\n"
    "      --density A | A-B          浓度（百分比）；shading 和 other 可给范围\n"
    "      --repeat                   浓度范围反复（shading 和 other）\n"
    "      --size none|horizontal|vertical|both\n"
    "                                 网纸图像哪一边是一个反复周期\n"
    "      --info 文字                文件信息\n"
    "      --dpi N                    代替位图本身的分辨率（1 至 10000）\n"
    "      -o 输出.tdt                输出文件（默认：当前文件夹中网纸图像的名称，\n"
    "                                 扩展名为 .tdt）；仅限一个网纸图像\n"
    "      -d 文件夹                  每个输出以默认名称放入该文件夹\n"
    "      --jobs N                   同时生成 N 个文件（默认：处理器数）\n"
    "    列表项也可以用序号或其本身的文字指定。\n"
    "\n"
    "  pattern 种类 [选项] [make 的选项] [-o 输出.tdt] [--bmp 输出.bmp]\n"
    "                                 生成无缝网纸图像及其网纸文件\n"
    "      种类                       screen, lines, sand, dither, stipple 或 cross\n"
    "      --lines L                  每英寸线数（screen, lines, cross）；颗粒大小（sand）\n"
    "      --angle A                  角度（screen, cross 默认 45；lines 默认 0，水平）\n"
    "      --shape round|euclidean|square|diamond|ellipse   网点形状（默认 round）\n"
    "      --shape straight|wave|zigzag   线形（默认 straight）\n"
    "      --amplitude A --wavelength W   波的振幅和波长，以线距计（0.33, 4）\n"
    "      --matrix 4|8|16|blue       dither：Bayer 矩阵边长或蓝噪声\n"
    "      --dot D                    stipple 点的直径（像素，默认 4）\n"
    "      --grain G                  sand 颗粒大小（像素，默认 分辨率 / 线数）\n"
    "      --seed N                   sand 和 stipple（默认 1）\n"
    "      --density P | A-B          墨的百分比；范围生成渐变\n"
    "      --gradient horizontal|vertical  --length N  [--repeat]   渐变\n"
    "      --dpi N                    分辨率（1 至 10000，默认 600）\n"
    "      --grey                     边缘抗锯齿，而非只有墨和纸\n"
    "      --max-size N               搜索的最大图块边长（默认 2048）\n"
    "      --min-size N               重复图块直到每边达到 N\n"
    "      --tolerance P[,D]          线数百分比，角度（度）（默认 0.5,0.25）\n"
    "      --thumbnail T.bmp|auto|none    auto（默认）从图块截取缩略图；none 不要缩略图\n"
    "      --name, --info, --size 同 make；-o 默认由种类和参数命名；\n"
    "      --bmp 另存图块为灰度位图\n"
    "\n"
    "  inspect 文件.tdt... [--json]   列出网纸文件的每一项；多个文件时 --json 输出一个数组\n"
    "  extract 文件.tdt --item 111|112 -o 输出.bmp\n"
    "                                 将网纸图像（111）或缩略图（112）存为 8 位灰度位图\n"
    "  --version                      程序版本及编译时使用的 zlib 版本\n"
    "\n"
    "消息语言随区域设置（LC_ALL, LC_MESSAGES, LANG）：zh 为中文，其他为英文。\n"
    "退出码: 0 完成，1 错误（批处理中有文件失败），2 用法错误，130 已取消（Ctrl-C）。\n";

}  // namespace

// Splits args into file names and options: valued lists the options that take a value and
// flagNames those that stand alone. Example: {"--lines=60", "-o", "a.tdt", "x.bmp"} gives
// values["--lines"] = "60", values["-o"] = "a.tdt" and the positional "x.bmp". On the first
// problem it sets problem and returns false, leaving parsed filled only up to that argument.
bool ParseArguments(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flagNames, Arguments& parsed,
                    std::string& problem) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // Everything after "--" is a file, also a name that begins with "-".
            parsed.positional.insert(parsed.positional.end(), args.begin() + i + 1, args.end());
            break;
        }
        // A lone "-" counts as a file name here, like any argument not starting with '-'.
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        // Only long options take "=value"; "-o=x" stays whole as a name, matches nothing and is
        // reported as unknown.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        bool known = false;
        for (const std::string& option : valued) {
            if (option != name) continue;
            known = true;
            if (parsed.Has(name)) {
                // A script that says two things must not have one of them
                // quietly dropped.
                problem = name + Say(" is given more than once", " 指定了多次");
                return false;
            }
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    problem = name + Say(" needs a value", " 需要一个值");
                    return false;
                }
                // The next argument is taken as the value even when it starts with '-', so "--name
                // -x" names the tone "-x".
                value = args[++i];
            }
            parsed.values[name] = value;
        }
        for (const std::string& flag : flagNames) {
            if (flag != name) continue;
            // A flag given twice is set again without complaint; only valued options refuse
            // repeats.
            if (hasValue) {
                problem = name + Say(" takes no value", " 不带值");
                return false;
            }
            known = true;
            parsed.flags[name] = true;
        }
        // known is set only by a match in one of the two lists, so a misspelt option stops parsing
        // instead of being taken as a file.
        if (!known) {
            problem = Say("unknown option ", "未知选项 ") + arg;
            return false;
        }
    }
    return true;
}

// Makes a file object for a path given in UTF-8. The path is converted to the system encoding;
// when that conversion fails, the UTF-8 bytes are used unchanged.
XFile* NewFile(const std::string& path) {
    std::string bytes;
    if (!FromUtf8(path, kSystem, bytes)) bytes = path;
#ifdef _WIN32
    // Windows files find their folder only in a full path; a bare name is
    // in the current folder.
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(bytes.c_str(), MAX_PATH, full, nullptr);
    // When the call fails or the full path would not fit in MAX_PATH, the converted path is kept
    // as given.
    if (n > 0 && n < MAX_PATH) bytes.assign(full, n);
#endif
    XFile* file = XFile::New();
    file->SetPath(XString(bytes.data(), static_cast<int32_t>(bytes.size())));
    return file;
}

// Prints one failure of a file as "kelpmill-cli COMMAND: PATH: MESSAGE" and returns 1. An error
// with no message text is taken as the cancellation: nothing is printed and 130 is returned, so a
// batch can tell an interrupt from a failed file.
int ReportError(FILE* err, const char* command, const std::string& path, const XError& error) {
    XString text;
    if (!error.GetMessageText(text)) return kExitCancelled;
    std::fprintf(err, "kelpmill-cli %s: %s: %s\n", command, path.c_str(),
                 ProgramMessage(error, text).c_str());
    return kExitError;
}

// Converts a text of the shared interface code, held in the kGbk encoding, to UTF-8 for the
// console.
std::string InterfaceText(const char* text) {
    return ToUtf8(text, kGbk);
}

void PrintVersion(FILE* out) {
    std::fprintf(out, "kelpmill-cli %s\n", KELPMILL_VERSION);
    const char* running = zlibVersion();
    // The zlib library loaded at run time may differ from the headers the program was compiled
    // against; only then are both versions printed.
    if (std::strcmp(running, ZLIB_VERSION) == 0) {
        std::fprintf(out, "%s zlib %s\n", Say("built with", "编译时使用"), ZLIB_VERSION);
    } else {
        std::fprintf(out, "%s zlib %s (%s %s)\n", Say("built with", "编译时使用"), ZLIB_VERSION,
                     Say("running with", "运行时使用"), running);
    }
}

// --version and -V are recognised only as the first argument; anywhere else they go to the
// command's own option parser.
int Run(const std::vector<std::string>& args, FILE* out, FILE* err) {
    const char* help = Say(kHelp, kHelpChinese);
    if (args.empty()) {
        std::fputs(help, err);
        return kExitUsage;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(help, out);
        return kExitOk;
    }
    if (command == "--version" || command == "-V") {
        PrintVersion(out);
        return kExitOk;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // A help option anywhere before "--" wins over the command and its other arguments, so "make
    // a.bmp --bogus -h" still prints help; after "--", "-h" is a file name.
    for (const std::string& arg : rest) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            std::fputs(help, out);
            return kExitOk;
        }
    }
    // Set up before any command runs, so Ctrl-C during the work cancels it instead of ending the
    // program at once.
    ConsoleProgress::CatchInterrupts();
    try {
        if (command == "make") return Make(rest, out, err);
        if (command == "pattern") return Pattern(rest, out, err);
        if (command == "inspect") return Inspect(rest, out, err);
        if (command == "extract") return Extract(rest, out, err);
    } catch (const XError& error) {
        XString text;
        // A cancellation has no message text and ends with 130 without a message.
        if (!error.GetMessageText(text)) return kExitCancelled;
        std::fprintf(err, "kelpmill-cli %s: %s\n", command.c_str(),
                     ProgramMessage(error, text).c_str());
        return kExitError;
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "kelpmill-cli %s: %s\n", command.c_str(),
                     Say("not enough memory", "内存不足"));
        return kExitError;
    } catch (const std::exception& error) {
        std::fprintf(err, "kelpmill-cli %s: %s\n", command.c_str(), error.what());
        return kExitError;
    } catch (...) {
        std::fprintf(err, "kelpmill-cli %s: %s\n", command.c_str(),
                     Say("unexpected failure", "意外的错误"));
        return kExitError;
    }
    // Reached only when the first argument named no command; the handlers always return from
    // inside the try.
    std::fprintf(err,
                 Say("kelpmill-cli: unknown command \"%s\" (try --help)\n",
                     "kelpmill-cli: 未知命令“%s”（参见 --help）\n"),
                 command.c_str());
    return kExitUsage;
}

}  // namespace cli
