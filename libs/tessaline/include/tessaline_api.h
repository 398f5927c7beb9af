/*
 * Marks declarations as exported when TESSALINE_BUILD is defined and imported otherwise.
 */
#pragma once

#if defined(TESSALINE_BUILD)
#define TESSALINE_API __declspec(dllexport)
#else
#define TESSALINE_API __declspec(dllimport)
#endif
