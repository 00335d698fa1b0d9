#pragma once

// Hand-made tone data files for the reader's tests: any field value,
// including those the writer never produces.

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tdt {

typedef std::vector<uint8_t> Bytes;

inline void Put32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void Put16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

inline Bytes Magic() {
    return Bytes{'T', 'o', 'n', 'e', 'D', 'a', 't', 'a'};
}

inline void PutChunk(Bytes& out, uint32_t id, uint16_t type, const Bytes& payload) {
    Put32(out, 16);
    Put32(out, id);
    Put16(out, 0);
    Put16(out, type);
    Put32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

inline void PutInteger(Bytes& out, uint32_t id, int32_t value) {
    Bytes payload;
    Put32(payload, static_cast<uint32_t>(value));
    PutChunk(out, id, 3, payload);
}

inline Bytes Deflate(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

// An image item with the given fields whose zlib stream holds `rows`.
inline void PutImage(Bytes& out, uint32_t id, uint32_t width, uint32_t height, uint32_t k,
                     uint16_t encoding, const Bytes& rows, uint16_t transposed = 0) {
    const Bytes stream = Deflate(rows);
    Bytes payload;
    Put32(payload, width);
    Put32(payload, height);
    Put32(payload, k);
    Put16(payload, transposed);
    Put16(payload, encoding);
    Put32(payload, static_cast<uint32_t>(stream.size()));
    payload.insert(payload.end(), stream.begin(), stream.end());
    PutChunk(out, id, 1, payload);
}

// The rows of a blank image of the encoding (2: filter type 1 and zero
// bytes; 3: zero bits).
inline Bytes BlankRows(uint32_t width, uint32_t height, uint32_t k, uint16_t encoding) {
    const size_t row = encoding == 3 ? (width + 7) / 8 : 1 + size_t(width) * k;
    Bytes rows(row * height, 0);
    if (encoding != 3) {
        for (size_t r = 0; r < height; ++r) rows[r * row] = 1;
    }
    return rows;
}

}  // namespace tdt
