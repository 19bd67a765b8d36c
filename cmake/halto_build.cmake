# halto - how the tree's programs are compiled and how the shipped binary is linked.

# halto_build_flags: what every program of the tree is compiled and linked with, the tests and
# benchmarks included: the warnings (errors under HALTO_WERROR) and the sanitizers (under
# HALTO_SANITIZE, which instruments everything, or their reports would miss the tests' calls).
add_library(halto_build_flags INTERFACE)
target_compile_options(halto_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wformat=2 -Wundef -Wcast-qual -Wmissing-declarations
  $<$<BOOL:${HALTO_WERROR}>:-Werror>)
if(HALTO_STATIC)
  target_link_options(halto_build_flags INTERFACE -static)
endif()
if(HALTO_SANITIZE)
  target_compile_options(halto_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(halto_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# halto_product_flags: the product's code (lib/, src/) and whatever is built like it (the fuzz
# targets, the probes the tests build from the command's code). It needs nothing of the C++ run
# time: no exceptions, no type information.
add_library(halto_product_flags INTERFACE)
target_link_libraries(halto_product_flags INTERFACE halto_build_flags)
target_compile_options(halto_product_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
# Hardened as Debian builds its packages by default (dpkg-buildflags): a stack guard, format
# checks, fortified C library calls where the compiler optimises (they need the optimiser's
# object sizes, and are left to the sanitizers in their builds) and the relocations read-only
# once loaded. Not bound at start (-z now): resolving every imported function up front costs a
# quick start a fifth more instructions, for functions that most runs never call.
target_compile_options(halto_product_flags INTERFACE
  -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
if(NOT HALTO_SANITIZE)
  target_compile_options(halto_product_flags INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
endif()
target_link_options(halto_product_flags INTERFACE -Wl,-z,relro)
# Each function and object in a section of its own, so that a program linking the library may
# drop the entry points it never calls (halto_drop_unused); the library itself keeps them all.
target_compile_options(halto_product_flags INTERFACE -ffunction-sections -fdata-sections)

# halto_link_with_c_driver(TARGET): TARGET is linked by the C driver, with none of the C++
# run-time libraries that CMake would add for its C++ objects, so any use of the C++ run time
# fails the link instead of adding a dependency. CMake reads those libraries from the folder,
# not the target: call this from the folder's own list file (not from inside another function);
# it clears them for that folder, which changes only targets linked by the C driver.
function(halto_link_with_c_driver target)
  if(HALTO_SANITIZE)
    # The sanitizers' function-type checks need the C++ ABI library; such a build is never shipped.
    return()
  endif()
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "" PARENT_SCOPE)
  set(CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "" PARENT_SCOPE)
endfunction()

# halto_drop_unused(TARGET): TARGET's link leaves out every function and object of the product's
# code that nothing it runs reaches.
function(halto_drop_unused target)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
endfunction()
