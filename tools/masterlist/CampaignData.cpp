/*
 * Converts the master ship list between source rows and the bytes of its binary file.
 * BuildCampaignData writes a 20-byte header of version and four navy counts, then the 132-byte
 * records grouped by navy. ParseCampaignData reads the same layout back and first proves that the
 * file size fits the counts, so the record loop can read at fixed offsets without further bounds
 * checks. A change to the record must be made in both functions, in the struct and in the size
 * constant.
 */
#include "CampaignData.h"

#include "base/GameDate.h"

#include <cstring>

namespace {

void PutLe32(std::string& out, uint32_t v)
{
    // Shifting gives the low byte first on any host: 1002 is written as EA 03 00 00.
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint32_t GetLe32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    // The step through uint8_t matters where char is signed: 0xEA would otherwise widen to
    // 0xFFFFFFEA and spoil the higher bytes. The caller must make sure that four bytes exist from
    // at on.
    for (int i = 0; i < 4; i++)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// A text field of the record: NUL-padded, and it must leave room for the NUL.
bool PutText(
    std::string& out, const std::string& text, size_t size, const char* what, int line, datasrc::Diagnostics& diag)
{
    // An equal length is refused too, since the NUL needs a byte: a 20-byte field takes at most 19
    // characters.
    if (text.size() >= size) {
        diag.Error("MasterList.csv", line,
            std::string(what) + " \"" + text + "\" does not fit its " + std::to_string(size) + "-byte field");
        return false;
    }
    out += text;
    out.append(size - text.size(), '\0');
    return true;
}

// The date through the game's own calendar, so the stored day number is the one the game computes.
void PutDate(std::string& out, const datasrc::CalendarDate& date)
{
    // GAMEDATE takes the year counted from 1900, so 1941 is passed as 41.
    GAMEDATE g(date.day, date.month, date.year - 1900);
    uint8_t raw[16];
    g.ToBytes(raw);
    out.append(reinterpret_cast<const char*>(raw), sizeof raw);
}

} // namespace

bool BuildCampaignData(
    const std::vector<datasrc::MasterShipSource>& ships, std::string& bytes, datasrc::Diagnostics& diag)
{
    bytes.clear();
    // The navy number is used as an index here and matched against 0 to 3 below, so the ships must
    // come in with a navy in that range.
    int counts[4] = {};
    for (const datasrc::MasterShipSource& s : ships)
        counts[s.navy]++;
    PutLe32(bytes, static_cast<uint32_t>(kCampaignDataVersion));
    for (int n : counts)
        PutLe32(bytes, static_cast<uint32_t>(n));
    bool ok = true;
    for (int navy = 0; navy < 4; navy++) {
        for (const datasrc::MasterShipSource& s : ships) {
            if (s.navy != navy)
                continue;
            size_t start = bytes.size();
            PutLe32(bytes, static_cast<uint32_t>(s.navy));
            // PutText stands before "&& ok" so that it still runs after an earlier failure and
            // each text that does not fit gets its own message.
            ok = PutText(bytes, s.className, 20, "class name", s.line, diag) && ok;
            ok = PutText(bytes, s.name, 20, "name", s.line, diag) && ok;
            ok = PutText(bytes, s.shortName, 20, "short name", s.line, diag) && ok;
            PutDate(bytes, s.inService);
            PutDate(bytes, s.until);
            PutDate(bytes, s.available);
            PutDate(bytes, s.until); // the fourth date is kept as the last date in service
            PutLe32(bytes, s.campaignMask);
            // A full record is 4 + 3 * 20 + 4 * 16 + 4 = 132 bytes; the reader finds records by
            // multiplying, so one of another length would shift all that follow.
            if (bytes.size() - start != kCampaignDataRecordSize) {
                diag.Error("MasterList.csv", s.line, "record came out with the wrong size");
                return false;
            }
        }
    }
    return ok;
}

bool ParseCampaignData(
    const std::string& bytes, std::vector<CampaignDataRecord>& records, int counts[4], std::string& why)
{
    records.clear();
    if (bytes.size() < kCampaignDataHeaderSize) {
        why = "shorter than its header";
        return false;
    }
    int32_t version = static_cast<int32_t>(GetLe32(bytes, 0));
    if (version != kCampaignDataVersion) {
        why = "version " + std::to_string(version);
        return false;
    }
    size_t total = 0;
    for (int i = 0; i < 4; i++) {
        int32_t n = static_cast<int32_t>(GetLe32(bytes, 4 + 4 * i));
        // A count with its top bit set shows up as negative. The upper limit also keeps the size
        // computed below small, at most 400000 * 132 bytes plus the header.
        if (n < 0 || n > 100000) {
            why = "navy count out of range";
            return false;
        }
        counts[i] = n;
        total += static_cast<size_t>(n);
    }
    if (bytes.size() != kCampaignDataHeaderSize + total * kCampaignDataRecordSize) {
        why = "size does not match the counts";
        return false;
    }
    for (size_t r = 0; r < total; r++) {
        size_t at = kCampaignDataHeaderSize + r * kCampaignDataRecordSize;
        CampaignDataRecord rec;
        std::memset(&rec, 0, sizeof rec);
        rec.navy = static_cast<int32_t>(GetLe32(bytes, at));
        std::memcpy(rec.className, bytes.data() + at + 4, 20);
        std::memcpy(rec.name, bytes.data() + at + 24, 20);
        std::memcpy(rec.shortName, bytes.data() + at + 44, 20);
        int32_t* dates[4] = { rec.inServiceFrom, rec.inServiceUntil, rec.availableFrom, rec.fourthDate };
        for (int d = 0; d < 4; d++) {
            // The dates start at offset 64, 16 bytes each: the month (k = 1) of availableFrom (d =
            // 2) lies at 64 + 32 + 4 = 100.
            for (int k = 0; k < 4; k++)
                dates[d][k] = static_cast<int32_t>(GetLe32(bytes, at + 64 + 16 * d + 4 * k));
        }
        rec.campaignMask = GetLe32(bytes, at + 128);
        // Byte 19 is the last of each field; with a NUL there, the texts can be used as C strings.
        if (rec.className[19] != '\0' || rec.name[19] != '\0' || rec.shortName[19] != '\0') {
            why = "record " + std::to_string(r) + " holds a text without its terminating NUL";
            return false;
        }
        records.push_back(rec);
    }
    return true;
}
