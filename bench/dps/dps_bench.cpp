// Reads 10,000 printer messages (device and job status requests, capability, status and job
// answers) through the direct-print reader, against `xmllint --noout` on the same messages
// written as files, one xmllint process for all of them. One iteration is all 10,000.
//   dps_bench [benchmark options]     (its files below $TMPDIR, removed at the end)
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"
#include "../bench_main.h"
#include "platform/sys/sys.h"

namespace {

// Once in CI (bench::once()) 40 messages: each of the four kinds ten times.
const uint32_t kMessages = bench::once() ? 40 : 10000;
std::vector<std::string> s_messages;
std::string s_dir;

const std::string kHead = "<?xml version=\"1.0\"?>\n<dps xmlns=\"http://www.cipa.jp/dps/schema/\">\n";

std::string message(uint32_t n) {
    char text[16];
    switch (n % 4) {
    case 0:
        return kHead + "<input>\n<notifyDeviceStatus>\n<dpsPrintServiceStatus>7000000" + std::to_string(n % 3) +
               "</dpsPrintServiceStatus>\n<jobEndReason>71000000</jobEndReason>\n<errorStatus>72000000</errorStatus>\n"
               "<errorReason>73000000</errorReason>\n<disconnectEnable>74000000</disconnectEnable>\n"
               "<capabilityChanged>75000000</capabilityChanged>\n<newJobOK>76010000</newJobOK>\n"
               "</notifyDeviceStatus>\n</input>\n</dps>\n";
    case 1:
        std::snprintf(text, sizeof text, "%03u/%03u", n % 500, 500u);
        return kHead + "<input>\n<notifyJobStatus>\n<prtPID>001</prtPID>\n<progress>" + text +
               "</progress>\n<imagesPrinted>" + std::string(text, 3) + "</imagesPrinted>\n</notifyJobStatus>\n</input>\n</dps>\n";
    case 2:
        return kHead + "<output>\n<result>10000000</result>\n<getCapability>\n<capability>\n"
                       "<layouts paperSize=\"51010000\">57000000 57010000 57020000 57FE0000 57FF0000</layouts>\n"
                       "</capability>\n</getCapability>\n</output>\n</dps>\n";
    default:
        return kHead + "<output>\n<result>10000000</result>\n<configurePrintService>\n"
                       "<printServiceAvailable>30010000</printServiceAvailable>\n<dpsVersions>1.0 1.1</dpsVersions>\n"
                       "<vendorName>Sim Printing &amp; Co</vendorName>\n<productName>Sim DPS Printer</productName>\n"
                       "<serialNo>0001</serialNo>\n</configurePrintService>\n</output>\n</dps>\n";
    }
}

void BM_DpsParse(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& m : s_messages) {
            auto* copy = static_cast<char*>(pfw_malloc(nullptr, uint32_t(m.size()), __LINE__, "dps_bench"));
            std::memcpy(copy, m.data(), m.size());
            DpsParsed out{};
            if (dps_ParseMessage(copy, uint32_t(m.size()), &out) != 0) state.SkipWithError("parse failed");
            dps_FreeRecord(out.record);
        }
    }
}
BENCHMARK(BM_DpsParse)->Unit(benchmark::kMillisecond);

void BM_Xmllint(benchmark::State& state) {
    std::string cmd = "cd '" + s_dir + "' && xmllint --noout m*.xml > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("xmllint failed");
    }
}
BENCHMARK(BM_Xmllint)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
    if (!bench::options(&argc, argv)) return 2;
    s_dir = bench::work_dir("dps-bench");
    sys::set_root(s_dir + "/root");  // the platform's locks keep their files there
    pfw_alloc_default_init();
    for (uint32_t n = 0; n < kMessages; ++n) {
        s_messages.push_back(message(n));
        char name[32];
        std::snprintf(name, sizeof name, "/m%05u.xml", n);
        std::ofstream(s_dir + name) << s_messages.back();
    }
    return bench::run();
}
