// The real PlaySoundA, through an ALSA device that writes what is played to
// a WAV file (see tests/CMakeLists.txt): what was played lasts as long as the
// image's sample data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Application.h"
#include "SndBox.h"
#include "TestUtil.h"

namespace {

void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

std::string MakeWav(int rate, int channels, int bits, double seconds)
{
    int frames = static_cast<int>(rate * seconds);
    int block = channels * bits / 8;
    std::string data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v = std::sin(2 * 3.14159265 * 440.0 * i / rate) * 0.5;
            if (bits == 16)
                Put16(data, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
            else
                data += static_cast<char>(static_cast<uint8_t>(128 + v * 127));
        }
    std::string w = "RIFF";
    Put32(w, static_cast<uint32_t>(36 + data.size()));
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, static_cast<uint16_t>(channels));
    Put32(w, static_cast<uint32_t>(rate));
    Put32(w, static_cast<uint32_t>(rate * block));
    Put16(w, static_cast<uint16_t>(block));
    Put16(w, static_cast<uint16_t>(bits));
    w += "data";
    Put32(w, static_cast<uint32_t>(data.size()));
    return w + data;
}

// Seconds of sound in a WAV file written by ALSA's file plugin: its header may
// not carry the final length, so the length comes from the file size.
double CapturedSeconds(const std::string& unixPath)
{
    // The file lives on the Unix side; Wine maps / to drive Z:.
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::vector<unsigned char> b;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return -2;
    uint32_t byteRate;
    std::memcpy(&byteRate, &b[28], 4);
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t len;
        std::memcpy(&len, &b[pos + 4], 4);
        if (std::memcmp(&b[pos], "data", 4) == 0) return static_cast<double>(b.size() - pos - 8) / byteRate;
        pos += 8 + len;
    }
    return -3;
}

TEST(SoundBoxAudio, PlayedSoundLastsAsLongAsTheSampleData)
{
    const char* capture = std::getenv("KZ_CAPTURE_FILE");
    ASSERT_NE(capture, nullptr);
    std::string unixCapture = capture;
    std::string winCapture = "Z:" + unixCapture;
    for (char& c : winCapture)
        if (c == '/') c = '\\';
    DeleteFileA(winCapture.c_str());

    const double seconds = 0.8;
    std::string wav = MakeWav(22050, 1, 16, seconds);
    TSoundBox box(nullptr);
    TMemoryStream m;
    m.WriteBuffer(wav.data(), static_cast<int32_t>(wav.size()));
    box.SetData(&m);
    int finals = 0;
    box.OnFinal = [&](TObject*) { ++finals; };
    box.Play();
    ASSERT_TRUE(PumpUntil([&] { return finals == 1; }, 10000));
    double played = CapturedSeconds(unixCapture);
    // The null device runs faster than real time, so only the length of
    // what reached it tells that the whole image was played.
    EXPECT_NEAR(played, seconds, 0.05) << "captured " << played << " s";
}

}  // namespace
