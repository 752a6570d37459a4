#pragma once

namespace vantle {

/// The maker's home page and support address: the only place they are written.
inline constexpr const char* kHomePageUrl = "https://vantle.example.org/";
inline constexpr const char* kSupportMailUrl = "mailto:support@vantle.example.org";

}  // namespace vantle
