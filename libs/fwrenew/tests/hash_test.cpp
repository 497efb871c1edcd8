// The exported hash, keyed hash and keystream routines against the host's own tools.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "libs/fwrenew/tests/updater_fixture.h"

namespace {

std::string hex(const uint8_t* bytes, size_t n) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// The first word of a command's output.
std::string run_tool(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char line[512] = {};
    std::string out = std::fgets(line, sizeof line, pipe) != nullptr ? line : "";
    ::pclose(pipe);
    size_t at = out.rfind(' ');
    if (out.find("= ") != std::string::npos) out = out.substr(out.find("= ") + 2);
    else if (at != std::string::npos) out = out.substr(0, out.find(' '));
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string temp_file(const std::vector<uint8_t>& bytes, const char* name) {
    const char* base = std::getenv("TMPDIR");
    std::string path = std::string(base != nullptr ? base : "/tmp") + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string sha1_in_pieces(const std::vector<uint8_t>& data, size_t split) {
    TALK_CTX context;
    TALK_create(&context);
    TALK_Update(&context, data.data(), static_cast<uint32_t>(split));
    TALK_Update(&context, data.data() + split, static_cast<uint32_t>(data.size() - split));
    uint8_t digest[20];
    TALK_Final(&context, digest);
    return hex(digest, 20);
}

TEST(UpdaterHash, Sha1EqualsSha1sumInAnySplit) {
    std::vector<uint8_t> abc = {'a', 'b', 'c'};
    EXPECT_EQ(sha1_in_pieces(abc, 1), "a9993e364706816aba3e25717850c26c9cd0d89d");
    for (size_t length : {0u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
        std::vector<uint8_t> data = fwtest::pattern(length, static_cast<uint32_t>(length));
        std::string expected = run_tool("sha1sum '" + temp_file(data, "sha1.bin") + "'");
        ASSERT_EQ(expected.size(), 40u);
        for (size_t split = 0; split <= length; split += (length > 100 ? 97 : 1)) {
            ASSERT_EQ(sha1_in_pieces(data, split), expected) << length << " split at " << split;
        }
    }
}

// The published test vectors: FIPS 180-1 (the empty text, "abc", the two-block text and a
// million 'a' fed in uneven pieces) and RFC 2202 for HMAC-SHA1, whose keys of up to 64 bytes
// are the 64-byte key buffer zero-padded.
TEST(UpdaterHash, PublishedVectors) {
    struct Sha1Case {
        std::string text;
        const char* digest;
    } sha1_cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Sha1Case& c : sha1_cases) {
        std::vector<uint8_t> data(c.text.begin(), c.text.end());
        for (size_t split = 0; split <= data.size(); ++split) EXPECT_EQ(sha1_in_pieces(data, split), c.digest) << c.text;
    }
    TALK_CTX context;
    TALK_create(&context);
    std::vector<uint8_t> a(1000000, 'a');
    for (size_t at = 0, piece = 1; at < a.size(); at += piece, piece = piece * 3 % 1021 + 1) {
        size_t n = std::min(piece, a.size() - at);
        TALK_Update(&context, a.data() + at, static_cast<uint32_t>(n));
    }
    uint8_t digest[20];
    TALK_Final(&context, digest);
    EXPECT_EQ(hex(digest, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&context), reinterpret_cast<uint8_t*>(&context) + 92),
              std::vector<uint8_t>(92, 0))
        << "the context is zeroed after the digest";

    struct HmacCase {
        std::vector<uint8_t> key;
        std::string message;
        const char* mac;
    } hmac_cases[] = {
        {std::vector<uint8_t>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<uint8_t>(20, 0xaa), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
         std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::vector<uint8_t>(20, 0x0c), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
    };
    for (const HmacCase& c : hmac_cases) {
        uint8_t key[64] = {};
        std::copy(c.key.begin(), c.key.end(), key);
        EXPECT_EQ(store_key_data(key), 64u);
        const auto* message = reinterpret_cast<const uint8_t*>(c.message.data());
        KeyedHashCreate(&context);
        KeyedHashUpdate(&context, message, static_cast<uint32_t>(c.message.size()));
        KeyedHashFinal(&context, digest);
        EXPECT_EQ(hex(digest, 20), c.mac) << c.message;
        EXPECT_EQ(hashcheck(message, static_cast<uint32_t>(c.message.size()), digest), 1);
    }
}

TEST(UpdaterHash, KeyedHashEqualsOpensslHmac) {
    std::vector<uint8_t> key = fwtest::pattern(64, 99);
    std::vector<uint8_t> message = fwtest::pattern(300, 5);
    store_key_data(key.data());
    TALK_CTX context;
    KeyedHashCreate(&context);
    KeyedHashUpdate(&context, message.data(), 100);
    KeyedHashUpdate(&context, message.data() + 100, 200);
    uint8_t digest[20];
    KeyedHashFinal(&context, digest);
    std::string expected = run_tool("openssl dgst -sha1 -mac HMAC -macopt hexkey:" + hex(key.data(), 64) + " '" +
                                    temp_file(message, "hmac.bin") + "'");
    EXPECT_EQ(hex(digest, 20), expected);
    EXPECT_EQ(hashcheck(message.data(), 300, digest), 1);
    digest[19] ^= 1;
    EXPECT_EQ(hashcheck(message.data(), 300, digest), 0) << "only the last byte differs";
}

TEST(UpdaterHash, TheKeystreamUndoesItself) {
    std::vector<uint8_t> plain = fwtest::pattern(1013, 3);
    std::vector<uint8_t> data = plain;
    EXPECT_EQ(ScrambleTALK(data.data(), 1013), 13u);
    EXPECT_NE(data, plain);
    ScrambleTALK(data.data(), 1013);
    EXPECT_EQ(data, plain);
    // 20 x m bytes: the same as m blocks after one start.
    std::vector<uint8_t> a(200, 0x11), b(200, 0x11);
    ScrambleTALK(a.data(), 200);
    TALK_CTX context;
    ScrambleInit(&context);
    for (size_t off = 0; off < 200; off += 20) Scramble20B(&context, b.data() + off);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ScrambleTALK(nullptr, 0), 0u);
}

class DebugKey : public fwtest::Machine {};

TEST_F(DebugKey, OnlyTheWhole512BytesOfTheProvisionedKeyPass) {
    std::vector<uint8_t> key = fwtest::pattern(513, 11);
    EXPECT_EQ(DebugKeyIsValid(key.data(), 512), 0) << "no key provisioned";
    fwtest::write_file(host("/root/updater/debugkey"), std::string(key.begin(), key.begin() + 512));
    EXPECT_EQ(DebugKeyIsValid(key.data(), 512), 1);
    EXPECT_EQ(DebugKeyIsValid(key.data(), 511), 0);
    EXPECT_EQ(DebugKeyIsValid(key.data(), 513), 0);
    EXPECT_EQ(DebugKeyIsValid(nullptr, 512), 0);
}

}  // namespace
