# Faultpost's cores that need no window and no Win32 call: the REGEDIT4
# writer and its sinks, the hex dump and text decoding, the attachment
# naming. The cross build files them with the rest of their folders'
# libraries (faultpost_registry, faultpost_details, faultpost_report); here
# they are one library of their own.
set(_fp ${PROJECT_SOURCE_DIR}/faultpost)
add_library(faultpost_native_cores STATIC
  ${_fp}/registry/output_sink.cpp
  ${_fp}/registry/reg_text_writer.cpp
  ${_fp}/details/hex_dump.cpp
  ${_fp}/details/view_text.cpp
  ${_fp}/report/staged_names.cpp)
target_include_directories(faultpost_native_cores PUBLIC ${_fp})

add_native_gtest(native_faultpost_tests
  SOURCES
    ${_unit}/faultpost-registry/reg_text_writer_test.cpp
    ${_unit}/faultpost-details/hex_dump_test.cpp
    ${_unit}/faultpost-details/view_text_test.cpp
    ${_unit}/faultpost-report/staged_names_test.cpp
  LIBS faultpost_native_cores)
