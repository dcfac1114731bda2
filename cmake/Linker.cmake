# The linker: LLVM's lld where the compiler can use it. The build links some
# thirty programs against the static core and window libraries, with debug
# information in the dev preset; lld does each of these links in a fraction
# of the time of the default linker. Set TESSEL_LLD=OFF to keep the default.
option(TESSEL_LLD "Link with lld when it is installed" ON)
if(TESSEL_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" TESSEL_HAVE_LLD)
  if(TESSEL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
