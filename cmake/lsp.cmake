# mxp-lsp, the language server: the library mxplsp (everything but main,
# for the tests and the fuzz target) and the program. It needs the
# header-only JSON library nlohmann/json (Debian: nlohmann-json3-dev);
# without it the server is off and mxp is built as before.
if(CMAKE_CROSSCOMPILING)
  # The library is headers only: a cross build takes the build host's
  # headers, alone in a folder of their own (the host's include directory
  # would bring its C library's headers in too).
  find_path(MXP_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
  if(MXP_NLOHMANN_INCLUDE)
    set(json_dir ${CMAKE_BINARY_DIR}/json-include)
    file(MAKE_DIRECTORY ${json_dir})
    file(CREATE_LINK ${MXP_NLOHMANN_INCLUDE}/nlohmann ${json_dir}/nlohmann SYMBOLIC)
    add_library(mxp_nlohmann_json INTERFACE)
    target_include_directories(mxp_nlohmann_json SYSTEM INTERFACE ${json_dir})
    add_library(nlohmann_json::nlohmann_json ALIAS mxp_nlohmann_json)
    set(nlohmann_json_FOUND ON)
  endif()
else()
  find_package(nlohmann_json 3.10 QUIET)
endif()

if(NOT nlohmann_json_FOUND)
  message(STATUS "nlohmann/json not found: the language server mxp-lsp is off (package nlohmann-json3-dev)")
  set(MXP_LSP OFF)
  return()
endif()
set(MXP_LSP ON)

file(GLOB MXP_LSP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/lsp/*.cpp)
list(REMOVE_ITEM MXP_LSP_SOURCES ${PROJECT_SOURCE_DIR}/src/lsp/main.cpp)
add_library(mxplsp STATIC ${MXP_LSP_SOURCES})
target_link_libraries(mxplsp PUBLIC mxpcore nlohmann_json::nlohmann_json)
target_compile_definitions(mxplsp PRIVATE MXP_VERSION="${PROJECT_VERSION}")

add_executable(mxp-lsp ${PROJECT_SOURCE_DIR}/src/lsp/main.cpp)
target_link_libraries(mxp-lsp PRIVATE mxplsp)
target_compile_definitions(mxp-lsp PRIVATE MXP_VERSION="${PROJECT_VERSION}")
find_package(Threads REQUIRED)
target_link_libraries(mxp-lsp PRIVATE Threads::Threads)
# Static like mxp, so that the packages need no other package.
if(MXP_STATIC AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  target_link_options(mxp-lsp PRIVATE -static)
endif()
