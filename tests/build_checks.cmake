# Checks of the build's products and of the documentation, beside the unit tests.

add_test(NAME build.native_exports
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/native_exports.sh $<TARGET_FILE:tavrin>)

# Every tavhost example in the command reference runs and prints what the reference says.
# Debian's python3 first: the tests' helpers need nothing beyond its standard library, but a
# developer's own python3 earlier on PATH may be anything.
find_program(TAV_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(TAV_PYTHON NAMES python3 REQUIRED)
# In the diagnostic build they also write the trace lines the reference shows; the product writes none.
set(TAV_DOC_TRACE)
if(TAV_TRACE)
  set(TAV_DOC_TRACE --trace)
endif()
add_test(NAME docs.examples
         COMMAND ${TAV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/doc_examples.py
                 $<TARGET_FILE:tavhost> ${PROJECT_SOURCE_DIR}/docs/commands.md ${TAV_DOC_TRACE})
set_tests_properties(docs.examples PROPERTIES SKIP_RETURN_CODE 77)

# The product library carries nothing of the diagnostic trace; the diagnostic one all of it.
if(TAV_TRACE)
  add_test(NAME build.trace_compiled
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/trace_build.sh $<TARGET_FILE:tavrin> present)
else()
  add_test(NAME build.no_trace
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/trace_build.sh $<TARGET_FILE:tavrin> absent)
endif()

# The binary interface header serves a host built with a compiler of the MSVC family.
find_program(TAV_CLANG NAMES clang++-14 clang++)
find_program(TAV_LLVM_NM NAMES llvm-nm-14 llvm-nm)
if(TAV_CLANG AND TAV_LLVM_NM)
  add_test(NAME build.abi_msvc_mode
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/abi_other_compiler.sh ${TAV_CLANG} ${TAV_LLVM_NM}
                   ${PROJECT_SOURCE_DIR})
else()
  message(WARNING "clang++ or llvm-nm not found: the MSVC-mode check of abi.h is left out (scripts/setup installs clang-14)")
endif()

# `tavhost --version` says the project's version, the one the version resources carry.
add_test(NAME build.tavhost_version COMMAND $<TARGET_FILE:tavhost> --version)
string(REPLACE "." "\\." TAV_VERSION_PATTERN "${PROJECT_VERSION}")
set_tests_properties(build.tavhost_version PROPERTIES
                     PASS_REGULAR_EXPRESSION "^tavhost ${TAV_VERSION_PATTERN}\n$")

# `tavhost --help` prints the usage and succeeds; a command line it cannot take exits with 2.
add_test(NAME build.tavhost_usage
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tavhost_usage.sh $<TARGET_FILE:tavhost>)

# Floating point stays on the x87 unit (tests/float_code.sh says why).
add_test(NAME build.x87_float_code
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/float_code.sh $<TARGET_FILE:tavrin>
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# Only the AVX2 path's functions hold instructions a baseline processor can lack
# (tests/vector_code.sh says which, and why), in the library and in every object it is linked from.
find_program(TAV_OBJDUMP NAMES objdump REQUIRED)
add_test(NAME build.vector_code
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/vector_code.sh ${TAV_OBJDUMP} $<TARGET_FILE:tavrin>
                 $<TARGET_OBJECTS:tavrin_objects>
         COMMAND_EXPAND_LISTS
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# The vector kernels call none of the C runtime's memory functions (tests/engine_calls.sh says
# why): in an optimised build, as the product is; a debug build calls memset for any block it
# clears. The Wine tests check tavrin.dll the same way (tests/wine/dll_engine_calls.sh).
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_test(NAME build.engine_calls
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/engine_calls.sh ${TAV_OBJDUMP} $<TARGET_FILE:tavrin>
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
