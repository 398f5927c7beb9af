# Boost is header only here. The cross compiler must not see /usr/include
# (it would pick up Linux C headers), so it gets a folder holding nothing
# but a link to Debian's boost headers.
find_path(BOOST_HEADER_DIR boost/polygon/polygon.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT BOOST_HEADER_DIR)
  message(FATAL_ERROR "Boost headers not found (./run setup installs libboost-dev)")
endif()
set(BOOST_SHIM_DIR ${CMAKE_BINARY_DIR}/boost-shim)
file(MAKE_DIRECTORY ${BOOST_SHIM_DIR})
if(NOT EXISTS ${BOOST_SHIM_DIR}/boost)
  file(CREATE_LINK ${BOOST_HEADER_DIR}/boost ${BOOST_SHIM_DIR}/boost SYMBOLIC)
endif()
add_library(boost_headers INTERFACE)
target_include_directories(boost_headers SYSTEM INTERFACE ${BOOST_SHIM_DIR})
