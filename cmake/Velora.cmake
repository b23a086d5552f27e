# Project-wide compile settings and the helpers every folder uses.

set(VELORA_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
# GCC warns of a local hiding a local; clang has no such narrow set (its -Wshadow takes in
# fields too), and the GCC build checks it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VELORA_WARNINGS -Wshadow=local)
endif()
# clang checks the locks: which mutex guards which data (foundation/ThreadAnnotations.h).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND VELORA_WARNINGS -Wthread-safety)
endif()
if(VELORA_WERROR)
  list(APPEND VELORA_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${VELORA_WARNINGS}>")

# Every program and library records only the shared libraries it calls into, so a tool that
# links a platform library does not also load what that library's other parts need.
add_link_options(LINKER:--as-needed)

if(VELORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz harnesses of tests/fuzz: clang only, on top of the sanitizers. Every library is built
# with the fuzzer's coverage hooks, so one tree serves the tests and the fuzzers.
if(VELORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT VELORA_SANITIZE)
    message(FATAL_ERROR "VELORA_FUZZ needs clang (CXX=clang++) and VELORA_SANITIZE=ON")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# With clang the sanitizers' runtime lives in the executable, so a loadable module refers to
# symbols only its host provides.
if((VELORA_SANITIZE OR VELORA_TSAN) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(VELORA_MODULE_RESOLVED_BY_HOST ON)
else()
  set(VELORA_MODULE_RESOLVED_BY_HOST OFF)
endif()
if(VELORA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# velora_hidden_symbols(TARGET): a shared library or module that exports only what its
# declarations mark VELORA_EXPORT (foundation/Export.h); inline functions stay hidden too.
# The C++ library's template instantiations stay inside too (cmake/LibrarySymbols.map).
function(velora_hidden_symbols target)
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE LINKER:--version-script=${VELORA_LIBRARY_SYMBOLS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VELORA_LIBRARY_SYMBOLS})
  # tests/exports checks what each one exports.
  set_property(GLOBAL APPEND PROPERTY VELORA_HIDDEN_SYMBOL_TARGETS ${target})
endfunction()
set(VELORA_LIBRARY_SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/LibrarySymbols.map)

# velora_library(NAME SOURCES... [LIBS ...]): a shared platform library whose headers are
# included as <folder/Header.h> from the platform/ directory. It exports only its API (see
# velora_hidden_symbols).
# Installed into ${VELORA_INSTALL_LIBDIR}, where the installed programs and modules find it.
function(velora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  velora_hidden_symbols(${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${VELORA_INSTALL_LIBDIR})
endfunction()

# velora_library_part(NAME SOURCES... LIBS ...): a module a library or tool loads the first time it
# needs it (foundation/LibraryPart.h), from the folder of the libraries: hidden symbols but its
# entry point, every reference resolved at link time (unless a sanitizer's runtime lives in the
# program), installed beside the libraries.
function(velora_library_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
  velora_hidden_symbols(${name})
  if(NOT VELORA_MODULE_RESOLVED_BY_HOST)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${VELORA_INSTALL_LIBDIR})
endfunction()

# velora_dbus_service(TEMPLATE): installs the D-Bus service file made from TEMPLATE (NAME.service.in,
# naming the program as @CMAKE_INSTALL_FULL_BINDIR@/...) into share/dbus-1/services. The path is
# written at install time, so `cmake --install --prefix P` (make install PREFIX=P) gives a file
# that starts P's program, not the one of the prefix the tree was configured with.
function(velora_dbus_service template)
  get_filename_component(file ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${file})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${template})
  set(made ${CMAKE_CURRENT_BINARY_DIR}/installed/${name})
  install(CODE "
    set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    configure_file(\"${source}\" \"${made}\" @ONLY)
    file(INSTALL \"${made}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\")")
endfunction()

# velora_gresource(TARGET XML C_NAME): compiles the GResource bundle described by XML (paths in it
# relative to the current source folder) into TARGET's sources. Nothing registers it at load
# time: the program calls C_NAME_register_resource() where it needs the resources.
function(velora_gresource target xml c_name)
  find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${c_name}-resources.c)
  execute_process(COMMAND ${GLIB_COMPILE_RESOURCES} --generate-dependencies --sourcedir ${CMAKE_CURRENT_SOURCE_DIR}
                          ${CMAKE_CURRENT_SOURCE_DIR}/${xml}
                  OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" depends "${depends}")
  add_custom_command(OUTPUT ${source}
    COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --manual-register --c-name ${c_name}
            --sourcedir ${CMAKE_CURRENT_SOURCE_DIR} --target ${source} ${CMAKE_CURRENT_SOURCE_DIR}/${xml}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${xml} ${depends}
    COMMENT "Resources of ${target}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xml})
  set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${source})
endfunction()

# velora_test(NAME SOURCES... [LIBS ...]): a GoogleTest executable registered with CTest, with the
# shared test main (tests/common/TestMain.cpp).
function(velora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velora_test_main GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VELORA_BUILD_DIR=${CMAKE_BINARY_DIR};VELORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

include(GoogleTest)

# velora_strings(TARGET BUNDLE_DIR SOURCE_DIR): compiles the string catalogue of a bundle.
# SOURCE_DIR holds fragments named <unit>.<language>.po; those of one language are merged and
# compiled (checked) into BUNDLE_DIR/locale/<language>/LC_MESSAGES/Localizable.mo.
function(velora_strings target bundle_dir source_dir)
  file(GLOB fragments CONFIGURE_DEPENDS ${source_dir}/*.po)
  set(languages "")
  foreach(fragment IN LISTS fragments)
    get_filename_component(name ${fragment} NAME)
    string(REGEX REPLACE "^.*\\.([A-Za-z_]+)\\.po$" "\\1" language ${name})
    list(APPEND languages ${language})
  endforeach()
  list(REMOVE_DUPLICATES languages)
  set(outputs "")
  foreach(language IN LISTS languages)
    file(GLOB parts CONFIGURE_DEPENDS ${source_dir}/*.${language}.po)
    set(merged ${CMAKE_CURRENT_BINARY_DIR}/${target}/${language}.po)
    set(mo ${bundle_dir}/locale/${language}/LC_MESSAGES/Localizable.mo)
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${target} ${bundle_dir}/locale/${language}/LC_MESSAGES
      COMMAND msgcat --force-po --use-first -o ${merged} ${parts}
      COMMAND ${MSGFMT_EXECUTABLE} --check -o ${mo} ${merged}
      DEPENDS ${parts}
      COMMENT "Compiling ${language} strings of ${bundle_dir}")
    list(APPEND outputs ${mo})
  endforeach()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()
