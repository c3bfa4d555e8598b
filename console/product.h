// Product texts shared by the banner, the version text and the error log.
#pragma once

inline constexpr const char* kProductVersion = "1.90";
inline constexpr const char* kProductDate = "1998/01/29";
inline constexpr const char* kMakersNotice = "(C) Quilmora+ Project";
inline constexpr const char* kMakersContact = "  連絡先: Quilmora+ Project  qlm@quilmora.example";
