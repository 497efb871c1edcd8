// kshell end to end: a FAT16 image made by mkfs.fat and mtools read back byte for byte
// through the mass-storage function, sectors changed by mtools written back through it
// (fsck.fat passes), and the verbs' results and exit statuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "cmake/test_main.h"

namespace {

// Runs the built kshell as a child process on scripts written to a scratch directory, then checks
// the text it printed, its exit status and the files it left. Scratch makes the directory,
// kshell() gives the command up to the script's path, and run() executes it and captures the
// output. Status 0 means the script ran to its end, 1 that a line was refused or the script could
// not be opened, and 2 that a line was not understood. Where a test needs outside tools to make or
// judge data, it skips itself if they are missing.
int run(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string s;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.append(buf.data(), n);
    // The pipe is read to its end before pclose waits, since a child with more output than the
    // pipe holds would otherwise never exit.
    int st = pclose(p);
    if (out) *out = s;
    // A child killed by a signal gives -1, the same as a failed popen, so a crash cannot be taken
    // for one of the statuses 0, 1 or 2.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Owns a test's directory for the length of the test: the constructor makes it and the destructor
// removes it with all its contents. The root directory inside it is what kshell() passes as
// CAMERA_ROOT.
struct Scratch {
    std::string dir;
    explicit Scratch(const char* name) {
        const char* tmp = getenv("TMPDIR");
        // The test's name and the process number keep runs that happen at the same time apart.
        // Process numbers come round again, so the command below first clears whatever is left
        // under the same name.
        dir = std::string(tmp ? tmp : "/tmp") + "/kshell-test-" + name + "-" + std::to_string(getpid());
        run("rm -rf '" + dir + "' && mkdir -p '" + dir + "/root'");
    }
    ~Scratch() { run("rm -rf '" + dir + "'"); }
};

// Builds the start of a command line. The variables apply to that one command, and the trailing
// space lets a caller append the script's path directly.
std::string kshell(const Scratch& s) {
    return "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(KSHELL_PATH) + " ";
}

bool have_fat_tools() {
    // mkfs.fat and fsck.fat often sit in sbin directories that an ordinary user's PATH lacks, so
    // these are added for the lookup. mcopy stands for the whole mtools set.
    return run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy && PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") == 0;
}

// The stream is closed on return, so the text is in the file before a child process opens it.
void write_script(const std::string& path, const std::string& text) {
    std::ofstream f(path);
    f << text;
}

TEST(Kshell, AFatImageReadsBackAndChangesWrittenThroughTheFunctionKeepItSound) {
    if (!have_fat_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing";
    Scratch s("fat");
    std::string img = s.dir + "/card.img";
    std::string out;
    // The file's content is random, so a block that is lost or copied to the wrong place shows up
    // in the comparison; zeros would hide it.
    ASSERT_EQ(run("truncate -s 64M " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 16 " + img +
                  " && head -c 3000000 /dev/urandom > " + s.dir + "/a.bin && mcopy -i " + img + " " + s.dir +
                  "/a.bin ::/A.BIN",
                  &out),
              0)
        << out;
    // The drive is added first, then the modules, and msc setup comes last because it names the
    // drive's device path.
    write_script(s.dir + "/dump.ks", "disk sd0 " + img +
                                         "\ninsmod usb_extcmd\ninsmod usbdisk_gadget\nmsc setup 3:/dev/sd0\n"
                                         "usb maxlun\nmsc dump 0 " + s.dir + "/dump.img\n");
    ASSERT_EQ(run(kshell(s) + s.dir + "/dump.ks", &out), 0) << out;
    EXPECT_NE(out.find("insmod usbdisk_gadget: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("msc setup: 0"), std::string::npos) << out;
    // The answer is the highest LUN and not the count, so 0 stands for the one unit set up.
    EXPECT_NE(out.find("usb maxlun: 0"), std::string::npos) << out;
    // The size is the whole 64 MiB medium, 64 * 1024 * 1024, which the dump reads in 1024 chunks
    // of 64 KiB.
    EXPECT_NE(out.find("msc dump: 67108864 bytes"), std::string::npos) << out;
    EXPECT_EQ(run("cmp " + img + " " + s.dir + "/dump.img", &out), 0) << out;

    // Changes made by mtools on a copy, written through the function onto the medium.
    ASSERT_EQ(run("cp " + img + " " + s.dir + "/copy.img && head -c 700000 /dev/urandom > " + s.dir +
                  "/b.bin && mmd -i " + s.dir + "/copy.img ::/DCIM && mcopy -i " + s.dir + "/copy.img " + s.dir +
                  "/b.bin ::/DCIM/B.BIN && mdel -i " + s.dir + "/copy.img ::/A.BIN",
                  &out),
              0)
        << out;
    // The whole changed copy is loaded over the original image in a new kshell run, so the state
    // can come only from the image file and not from an earlier process.
    write_script(s.dir + "/load.ks", "disk sd0 " + img +
                                         "\ninsmod usb_extcmd\ninsmod usbdisk_gadget\nmsc setup 3:/dev/sd0\n"
                                         "msc load 0 " + s.dir + "/copy.img\n");
    ASSERT_EQ(run(kshell(s) + s.dir + "/load.ks", &out), 0) << out;
    EXPECT_EQ(run("cmp " + img + " " + s.dir + "/copy.img", &out), 0) << out;
    // -n makes fsck.fat check without repairing, so the image compared before and read after is
    // the one the function wrote.
    EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + img, &out), 0) << out;
    EXPECT_EQ(run("mtype -i " + img + " ::/DCIM/B.BIN | cmp - " + s.dir + "/b.bin", &out), 0) << out;
}

TEST(Kshell, VerbsPrintTheirResultsAndTheStatusSaysHowTheRunEnded) {
    Scratch s("verbs");
    std::string out;
    ASSERT_EQ(run(camera_test_built(KSHELL_PATH) + " --help", &out), 0);
    EXPECT_NE(out.find("msc setup KIND:PATH"), std::string::npos) << out;
    ASSERT_EQ(run("truncate -s 1M " + s.dir + "/d.img"), 0);
    write_script(s.dir + "/a.ks",
                 "# the node's unknown numbers, a refused unit, a command with its sense\n"
                 "disk d0 " + s.dir + "/d.img\ninsmod usb_extcmd\ninsmod usbdisk_gadget\n"
                 "open m /dev/usb/massstorage\nioctl m 0xE002 0\nclose m\n"
                 "msc setup 3:/dev/d0\nmsc cmd 0 in 8 25000000000000000000\nmsc cmd 0 in 8 250000ffff0000000100\n"
                 "msc media 3 1\nmsc media 0 4\nwait 10\n");
    ASSERT_EQ(run(kshell(s) + s.dir + "/a.ks", &out), 0) << out;
    // -25 is ENOTTY, the usual answer to an ioctl number that a node does not know. The line
    // prints it and the script goes on, which is why the whole run still ends with 0.
    EXPECT_NE(out.find("ioctl m 0xe002: -25"), std::string::npos) << out;
    // READ CAPACITY (10) on 1 MiB: 2048 blocks of 512 bytes, so the last address is 2047, 0x7ff,
    // and the block length 0x200.
    EXPECT_NE(out.find("csw 0 residue 0\ndata 00 00 07 ff 00 00 02 00"), std::string::npos) << out;
    // Nothing was returned, so the residue is all 8 bytes asked for. Status 1 makes the verb fetch
    // the sense by itself: illegal request, block address out of range.
    EXPECT_NE(out.find("csw 1 residue 8\nsense 5/21/00"), std::string::npos) << out;
    // The script names LUN 3 while one unit is set up. The driver's error is printed and the next
    // media line still runs.
    EXPECT_NE(out.find("msc media: -105"), std::string::npos) << out;
    EXPECT_NE(out.find("msc media: 0, notification 0x00"), std::string::npos) << out;
    write_script(s.dir + "/b.ks", "frobnicate 1\n");
    // An unknown verb counts as a usage error, status 2, while the missing image below is a
    // refusal, status 1.
    EXPECT_EQ(run(kshell(s) + s.dir + "/b.ks", &out), 2) << out;
    write_script(s.dir + "/c.ks", "disk d0 " + s.dir + "/missing.img\n");
    EXPECT_EQ(run(kshell(s) + s.dir + "/c.ks", &out), 1) << out;
}

// The build's kernel modules load by name as camera_main loads them (the kernel layer's
// symbols exported to them), and a line that fails ends the run with status 1: a module
// that does not load, a script that is not there.
TEST(Kshell, TheBuildsModulesLoadByNameAndALineThatFailsEndsTheRun) {
    Scratch s("modules");
    std::string out;
    write_script(s.dir + "/load.ks", "insmod corehub2_drv\ninsmod cardslot_drv\ninsmod sdhost_drv\ninsmod corehub_drv\n"
                                     "cat /proc/driver/kbp2620fb\nrmmod corehub_drv\nrmmod sdhost_drv\n");
    ASSERT_EQ(run(kshell(s) + s.dir + "/load.ks", &out), 0) << out;
    // Every string is searched from the start of the output, so the order between entries is not
    // checked. Where order matters, two lines are joined in one string, as with insmod corehub_drv
    // and the text that must directly follow it.
    for (const char* line : {"insmod corehub2_drv: 0", "insmod cardslot_drv: 0", "insmod sdhost_drv: 0",
                             "insmod corehub_drv: 0\ndone_cpy 0", "rmmod corehub_drv: 0"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The cat line is there to be skipped: its output shows up in the run above, so its absence
    // here proves that the failed insmod ended the script.
    write_script(s.dir + "/none.ks", "insmod nosuchmod\ncat /proc/driver/kbp2620fb\n");
    EXPECT_EQ(run(kshell(s) + s.dir + "/none.ks", &out), 1) << out;
    EXPECT_NE(out.find("nosuchmod: no such module"), std::string::npos) << out;
    EXPECT_EQ(out.find("done_cpy"), std::string::npos) << "the run stops at the failed line: " << out;
    EXPECT_EQ(run(kshell(s) + s.dir + "/missing.ks", &out), 1) << out;
    EXPECT_NE(out.find("kshell: " + s.dir + "/missing.ks: No such file or directory"), std::string::npos) << out;
}

// The answers decoded by sg3-utils, for the command blocks sg_inq, sg_vpd and sg_requests
// send.
TEST(Kshell, TheFunctionsAnswersDecodeWithTheSgTools) {
    if (run("command -v sg_inq && command -v sg_vpd && command -v sg_decode_sense") != 0)
        GTEST_SKIP() << "sg3-utils missing";
    Scratch s("sg");
    std::string out;
    ASSERT_EQ(run("truncate -s 1M " + s.dir + "/d.img"), 0);
    // Six commands in a fixed order, which the indexes into data below rely on: standard INQUIRY,
    // its pages 00, 80 and 83, a READ (10) and a REQUEST SENSE. The read asks for block 0x800,
    // 2048, the first one past the end of a 1 MiB medium.
    write_script(s.dir + "/a.ks", "disk d0 " + s.dir +
                                      "/d.img\ninsmod usb_extcmd\ninsmod usbdisk_gadget\nmsc setup 3:/dev/d0\n"
                                      "msc cmd 0 in 36 120000002400\nmsc cmd 0 in 252 12010000fc00\n"
                                      "msc cmd 0 in 252 12018000fc00\nmsc cmd 0 in 252 12018300fc00\n"
                                      "msc cmd 0 in 512 28000000080000000100\n"
                                      "msc cmd 0 in 252 03000000fc00\n");
    ASSERT_EQ(run(kshell(s) + s.dir + "/a.ks", &out), 0) << out;
    std::vector<std::string> data;
    size_t at = 0;
    // The newline before the word is part of the pattern, six characters in all, so data elsewhere
    // in a line does not match. The search resumes at the newline that ends the line, as it may
    // begin the next match.
    while ((at = out.find("\ndata ", at)) != std::string::npos) {
        size_t end = out.find('\n', at + 1);
        data.push_back(out.substr(at + 6, end - at - 6));
        at = end;
    }
    // Five data lines for six commands: the failed read returns no bytes and prints none, so
    // data[4] belongs to REQUEST SENSE.
    ASSERT_EQ(data.size(), 5u) << out;
    // Passes one data line to a tool through a file and returns what the tool makes of it; a tool
    // that cannot decode the bytes fails the test by its exit status.
    auto decode = [&](const std::string& tool, const std::string& hex) {
        // The unnamed stream is destroyed at the end of this statement, which writes the file out
        // before the tool opens it.
        std::ofstream(s.dir + "/in.hex") << hex << "\n";
        std::string text;
        EXPECT_EQ(run(tool + " --inhex=" + s.dir + "/in.hex", &text), 0) << text;
        return text;
    };
    std::string inq = decode("sg_inq -p sinq", data[0]);
    EXPECT_NE(inq.find("Vendor identification: CAMERA"), std::string::npos) << inq;
    EXPECT_NE(inq.find("Peripheral device type: disk"), std::string::npos) << inq;
    std::string pages = decode("sg_vpd", data[1]);
    EXPECT_NE(pages.find("Unit serial number"), std::string::npos) << pages;
    EXPECT_NE(pages.find("Device identification"), std::string::npos) << pages;
    EXPECT_NE(decode("sg_vpd", data[2]).find("Unit serial number: 000000000001"), std::string::npos);
    EXPECT_NE(decode("sg_vpd", data[3]).find("designator type: NAA"), std::string::npos);
    // READ (10) past the end (the data line is REQUEST SENSE's reply): out of range.
    EXPECT_NE(out.find("sense 5/21/00"), std::string::npos) << out;
    std::string sense;
    // The sense of the failed read was already collected by msc cmd when it printed 5/21/00, so
    // the script's own REQUEST SENSE finds nothing left.
    EXPECT_EQ(run("sg_decode_sense " + data[4], &sense), 0) << sense;
    EXPECT_NE(sense.find("No Sense"), std::string::npos) << sense;  // reported, then cleared
}

TEST(Kshell, ASinkOnTheCableShowsInTheTransmitterAndItsEdidReadsWithEdidDecode) {
    if (run("command -v edid-decode") != 0) GTEST_SKIP() << "edid-decode missing";
    Scratch s("hdmi");
    std::string edid = s.dir + "/sink5.bin";
    // The sink is given the EDID file made in the first line, so the bytes the transmitter sees
    // are the ones edid-decode reads later. Register 0x7242 is read three times: with no sink,
    // after the plug and after rsen on.
    write_script(s.dir + "/hdmi.txt", "edid make 5 " + edid +
                                           "\ninsmod i2c_qiru\nhdmi reg 0x7242\nsink plug " + edid +
                                           "\nhdmi reg 0x7242\nhdmi reg 0x72C4 00\nhdmi reg 0x7296\nhdmi reg 0x7E08\n"
                                           "sink rsen on\nhdmi reg 0x7242\nsink unplug\nhdmi reg 0x7296\n");
    std::string out;
    ASSERT_EQ(run(kshell(s) + s.dir + "/hdmi.txt", &out), 0) << out;
    // The three readings of 0x7242 are all different, so each string proves its own step: 0x80
    // with no sink, 0xc0 once plugged in, which adds 0x40, and 0xe0 with rsen on, which adds 0x20.
    for (const char* line : {"hdmi reg 0x7242: 0x80\n", "sink plug: 2 blocks\n", "hdmi reg 0x7242: 0xc0\n",
                             "hdmi reg 0x72c4: 0\n", "hdmi reg 0x7296: 0x84\n", "hdmi reg 0x7e08: 0x46\n",
                             "hdmi reg 0x7242: 0xe0\n", "hdmi reg 0x7296: 0xc4\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    }
    std::string text;
    ASSERT_EQ(run("edid-decode " + edid, &text), 0) << text;
    EXPECT_NE(text.find("Manufacturer: QRU"), std::string::npos) << text;
    EXPECT_NE(text.find("Source physical address: 2.2.0.0"), std::string::npos) << text;

    // A file that cannot be opened gets the same refusal as one of the wrong size, so the message
    // says it is no EDID and the run ends with 1.
    write_script(s.dir + "/bad.txt", "sink plug " + s.dir + "/none.bin\n");
    EXPECT_EQ(run(kshell(s) + s.dir + "/bad.txt", &out), 1) << out;
    EXPECT_NE(out.find("is no EDID"), std::string::npos) << out;
}

TEST(Kshell, TheTvOnTheCecLineAndItsTraceForThePinAnalyser) {
    if (run("command -v cec-ctl") != 0) GTEST_SKIP() << "cec-ctl missing";
    Scratch s("cec");
    std::string trace = s.dir + "/line.pin";
    // Power the CEC side, give it the sink's status word {1, 0, 1.0.0.0}, One Touch Play.
    write_script(s.dir + "/cec.txt", "tv power on\ninsmod i2c_qiru\ninsmod avlink_drv\nopen c /dev/cec\n"
                                     "ioctl c 0xC0044302 &01000000\nwait 200\n"
                                     "ioctl c 0xC0044303 &01000010\nwait 500\n"
                                     "ioctl c 0xC0044304 &00000000\nwait 500\n"
                                     "tv send 04 ab\nwait 200\ncec trace " + trace + "\nclose c\n");
    std::string out;
    ASSERT_EQ(run(kshell(s) + s.dir + "/cec.txt", &out), 0) << out;
    EXPECT_NE(out.find("tv send: 2 bytes"), std::string::npos) << out;
    std::string text;
    // The analyser works from the recorded edges, so finding a message's name shows that its bits
    // were timed well enough to be decoded.
    ASSERT_EQ(run("cec-ctl --analyze-pin " + trace, &text), 0) << text;
    for (const char* name : {"REPORT_PHYSICAL_ADDR", "TEXT_VIEW_ON", "ACTIVE_SOURCE", "GIVE_DEVICE_POWER_STATUS",
                             "REPORT_POWER_STATUS", "FEATURE_ABORT"})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
}

// A fault played in a program and library built by llvm-mc and ld.lld: the monitor names the
// faulting function as readelf lists it and runs the console lines given before.
TEST(Kshell, AFaultInALinkedProgramIsReportedAndTheConsoleLinesRun) {
    if (run("command -v llvm-mc && command -v ld.lld") != 0) GTEST_SKIP() << "llvm-mc or ld.lld missing";
    Scratch s("fault");
    const std::string d = s.dir;
    // Emits a function with the classic ARM frame: fp, ip, lr and pc are pushed and fp points at
    // the saved pc, which lets a monitor walk the stack. The load through r0 is the fourth 4-byte
    // instruction, hence the +12 in the fault lines. The type and size directives make readelf
    // list it as a sized function.
    auto function = [](const std::string& name) {
        return "\t.globl " + name + "\n\t.type " + name + ", %function\n" + name +
               ":\n\tmov ip, sp\n\tpush {fp, ip, lr, pc}\n\tsub fp, ip, #4\n\tldr r0, [r0]\n"
               "\tldmdb fp, {fp, sp, pc}\n\t.size " + name + ", .-" + name + "\n";
    };
    const std::string head = "\t.syntax unified\n\t.arm\n\t.text\n";
    write_script(d + "/prog.s", head + function("_start") + function("shoot"));
    write_script(d + "/lib.s", head + function("lib_press"));
    const std::string mc = "llvm-mc -triple=armv5te-none-linux-gnueabi -filetype=obj ";
    // The parentheses make the chain one subshell, so the redirection that run() appends covers
    // the errors of all its tools. The outputs go under root, where the script finds them as
    // /bin/prog and /lib/libpress.so.
    ASSERT_EQ(run("(mkdir -p " + d + "/root/bin " + d + "/root/lib && " + mc + "-o " + d + "/prog.o " + d +
                  "/prog.s && " + mc + "-o " + d + "/lib.o " + d + "/lib.s && ld.lld -static -e _start -Ttext=0x8000 -o " +
                  d + "/root/bin/prog " + d + "/prog.o && ld.lld -shared -z max-page-size=4096 -o " + d +
                  "/root/lib/libpress.so " + d + "/lib.o)"),
              0);
    std::string symbols;
    // The address is read from the linked file and not written down here, so the test does not
    // depend on where the linker places the function. With text at 0x8000 and five instructions in
    // _start it comes to 0x8014, and the fault to 0x8020.
    ASSERT_EQ(run("readelf -sW " + d + "/root/bin/prog | awk '$8 == \"shoot\" {print $2}'", &symbols), 0);
    const unsigned long shoot = std::stoul(symbols, nullptr, 16);
    // A shared library lists an exported function in its dynamic table and again in its full
    // symbol table, so awk stops after the first match to give one number.
    ASSERT_EQ(run("readelf -sW " + d + "/root/lib/libpress.so | awk '$4 == \"FUNC\" && $8 == \"lib_press\" {print $2; exit}'",
                  &symbols),
              0);
    const unsigned long press = std::stoul(symbols, nullptr, 16);

    // The console lines are queued ahead of the faults because the monitor reads them when a fault
    // starts it. The dump of address 8000 is the start of the program's own text, and exit is what
    // produces the Good Bye line.
    write_script(d + "/a.ks",
                 "insmod exception segv_exit=0\nconsole dw 8000 6\nconsole exit\n"
                 "fault /bin/prog /lib/libpress.so at shoot+12 user\n"
                 "fault /bin/prog /lib/libpress.so at lib_press+12 kernel\n");
    std::string out;
    ASSERT_EQ(run(kshell(s) + d + "/a.ks", &out), 0) << out;
    char line[160];
    // For the program the run address and the address in the file are the same, as it is linked at
    // a fixed place, so shoot + 12 is expected in both columns.
    std::snprintf(line, sizeof line, "    function entry : 0x%08lx [ factor : 0x%08lx ] -- shoot @ /bin/prog : 0x%lx\n",
                  shoot, shoot + 12, shoot + 12);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(out.find("Exception> 00008000 : "), std::string::npos) << out;
    EXPECT_NE(out.find("Exception> \nGood Bye.\n"), std::string::npos) << out;
    // In the kernel: the user view's frame is the library's, named at its load address.
    std::snprintf(line, sizeof line, "-- lib_press @ /lib/libpress.so : 0x%lx\n", press + 12);
    EXPECT_NE(out.find("########### FP user callstack"), std::string::npos) << out;
    EXPECT_NE(out.find(line), std::string::npos) << out;
    // The library is linked from address 0 and loaded at 0x40000000, so the reported fault is that
    // base plus the offset in the file, while the call stack line above shows the offset alone.
    std::snprintf(line, sizeof line, "fault at 0x%08lx: reported", 0x40000000ul + press + 12);
    EXPECT_NE(out.find(line), std::string::npos) << out;

    // A function that the program lacks is a refusal, status 1; a mode word other than user or
    // kernel, as in the next script, is a usage error, status 2.
    write_script(d + "/b.ks", "insmod exception\nfault /bin/prog at nothing user\n");
    EXPECT_EQ(run(kshell(s) + d + "/b.ks", &out), 1) << out;
    EXPECT_NE(out.find("no function nothing"), std::string::npos) << out;
    write_script(d + "/c.ks", "fault /bin/prog at shoot sideways\n");
    EXPECT_EQ(run(kshell(s) + d + "/c.ks", &out), 2) << out;
}

// The still-image and vendor functions on the wire: the responder's registration, the class's
// Get Device Status with and without a halt, the start, clear-halt and stop notifications.
TEST(Kshell, TheStillImageAndVendorFunctionsAnswerTheirHost) {
    Scratch s("functions");
    write_script(s.dir + "/a.ks",
                 "insmod usbg_stillimage\nopen c /dev/usb/stillimage_core\n"
                 "usb register c 0x53494344 0x5700 0x0106 0x0000\nusb configure\nusb event\n"
                 "usb control a167000000002000\nusb halt in\nusb control a167000000000200\n"
                 "usb control a167000000002000\nusb unhalt in\nusb event\nusb unplug\nusb event\n"
                 "close c\nrmmod usbg_stillimage\n"
                 "insmod usbg_sen\nopen s /dev/usb/usb_se\nusb register s 0x53454E00 0x5800 0xFF00\n"
                 "usb configure\nusb event\nusb unplug\nusb event\nusb control 0000000000000000 00\n");
    std::string out;
    ASSERT_EQ(run(kshell(s) + s.dir + "/a.ks", &out), 0) << out;
    // The replies are little-endian, length first: 04001920 is length 4 and code 0x2019. While the
    // endpoint is halted the reply grows to 8 bytes and ends in 0x82, that endpoint's address;
    // asked for 2 bytes, the device sends just 0800. Event codes are the registered base plus the
    // notification's number, so 0x5702 is number 2 for clear-halt and 0x5703 number 3 for stop.
    for (const char* line :
         {"usb register: 0\nusb configure: 0\nusb event: code 0x5700 owner 0x53494344 number 0",
          "usb control: 0, 4 bytes 04001920\nusb halt in: 0\nusb control: 0, 2 bytes 0800\n"
          "usb control: 0, 8 bytes 0800192082000000\nusb unhalt in: 0\n"
          "usb event: code 0x5702 owner 0x53494344",
          "usb unplug: 0\nusb event: code 0x5703 owner 0x53494344", "insmod usbg_sen: 0\nopen s: 0\nusb register: 0",
          "usb event: code 0x5800 owner 0x53454e00"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    // SETUP must be exactly 8 bytes; these 4 are rejected before anything goes onto the wire.
    write_script(s.dir + "/b.ks", "usb control a1670000\n");
    EXPECT_EQ(run(kshell(s) + s.dir + "/b.ks", &out), 2) << out;
}

// The vendor function's serial line from a script: the four-endpoint configuration, a tty
// on discipline 17, its bytes on the serial endpoints both ways and the kernel log on them.
TEST(Kshell, ATtyOnTheSerialLineTalksToTheHostOverTheFourEndpointConfiguration) {
    Scratch s("serial");
    // The line is opened after the four-endpoint configuration is in place. The first serialin
    // takes the log text that is waiting, so the second one returns the 5 bytes written to the tty
    // and nothing else.
    write_script(s.dir + "/a.ks",
                 "insmod usbg_sen\nopen s /dev/usb/usb_se\nusb register s 0x53454E00 0x5800 0xFF00\n"
                 "usb configure 4\nusb event\ntty t /dev/ttyusb0\nusb serialin 4096\nwrite t 68656c6c6f\n"
                 "usb serialin 64\nusb serialout 616263\nread t 16\nclose t\nusb unplug\n");
    std::string out;
    ASSERT_EQ(run(kshell(s) + s.dir + "/a.ks", &out), 0) << out;
    // The expected hex is the first 25 of the 36 bytes, so the rest of that log line is not
    // compared. The read asks for 16 bytes and gets the 3 that the host sent.
    for (const char* line : {"usb configure: 0\nusb event: code 0x5800", "tty t: 0\n",
                             // the line's start, from the kernel log the console replays
                             "usb serialin: 0, 36 bytes 5b75736274657220757362675f6c646973635f73746172745d",
                             "write t: 5\nusb serialin: 0, 5 bytes 68656c6c6f\n",
                             "usb serialout: 0, 3 bytes\nread t: 3 616263\nclose t: 0\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    write_script(s.dir + "/b.ks", "tty t\n");
    EXPECT_EQ(run(kshell(s) + s.dir + "/b.ks", &out), 2) << out;
}

}  // namespace
