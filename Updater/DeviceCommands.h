#pragma once
// The command texts the updater sends, as hexadecimal digits (two per byte, in order).
// The A5 commands share one frame: A5, the count of the bytes after the count (two bytes, most
// significant first), 50, a two-byte command group (E0 81 queries, E0 82 preparation), parameters.

inline constexpr const wchar_t* kInformationQuery = L"A5000750E08100020510";
inline constexpr const wchar_t* kStatusProbe = L"A5000750E08100020011";
inline constexpr const wchar_t* kIdentifierQuery = L"A5000750E08100020013";
inline constexpr const wchar_t* kFlashScanPreparation1 = L"A5000D50E082020300030000FFF00101";
inline constexpr const wchar_t* kFlashScanPreparation2 = L"A5000550E0820202";
inline constexpr const wchar_t* kFlashScanVersionQuery = L"1B2A730108";
