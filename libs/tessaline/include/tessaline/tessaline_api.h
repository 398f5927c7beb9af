// TESSALINE_API: what Tessaline.dll exports and the programs linking it import.
#pragma once

// The native (non-Windows) build links everything into one program.
#if !defined(_WIN32)
#define TESSALINE_API
#elif defined(TESSALINE_BUILD)
#define TESSALINE_API __declspec(dllexport)
#else
#define TESSALINE_API __declspec(dllimport)
#endif
