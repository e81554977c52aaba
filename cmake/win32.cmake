# The Win32 build: pictfilter.dll, the stand-in HostKernel.dll and the
# Win32 test host. Everything links the C++ and GCC run-times statically, so
# the DLLs need nothing beyond the host kernel library and the system's own.

set(PICT_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# The import library of the host kernel: ordinals, no names.
find_program(PICT_DLLTOOL i686-w64-mingw32-dlltool REQUIRED)
set(HOST_KERNEL_IMPORTS ${CMAKE_BINARY_DIR}/lib/libHostKernel.a)
add_custom_command(
  OUTPUT ${HOST_KERNEL_IMPORTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
  COMMAND ${PICT_DLLTOOL} --input-def ${PROJECT_SOURCE_DIR}/host/win32/host_kernel_imports.def
          --dllname HostKernel.dll --output-lib ${HOST_KERNEL_IMPORTS}
  DEPENDS ${PROJECT_SOURCE_DIR}/host/win32/host_kernel_imports.def
  COMMENT "Import library of HostKernel.dll, by ordinal")
add_custom_target(host_kernel_imports DEPENDS ${HOST_KERNEL_IMPORTS})

add_library(pictfilter SHARED $<TARGET_OBJECTS:pictfilter_objects> filter/dll_main.cpp
            filter/pictfilter.def)
set_target_properties(pictfilter PROPERTIES PREFIX "" OUTPUT_NAME pictfilter)
add_dependencies(pictfilter host_kernel_imports)
target_link_libraries(pictfilter PRIVATE ${HOST_KERNEL_IMPORTS})
target_link_options(pictfilter PRIVATE ${PICT_STATIC_RUNTIME})
pict_warnings(pictfilter)

add_library(HostKernel SHARED
  host/kernel/stand_in_kernel.cpp
  host/kernel/kernel_exports.cpp
  host/kernel/platform_file_win32.cpp
  host/win32/host_kernel.def)
set_target_properties(HostKernel PROPERTIES PREFIX "" OUTPUT_NAME HostKernel)
target_include_directories(HostKernel PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(HostKernel PRIVATE ${PICT_STATIC_RUNTIME})
pict_warnings(HostKernel)

add_executable(win32_test_host host/win32/win32_test_host.cpp)
target_include_directories(win32_test_host PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(win32_test_host PRIVATE ${PICT_STATIC_RUNTIME})
pict_warnings(win32_test_host)

# The kit for Windows hosts: the DLL, the header, the host kernel's ordinals,
# an import library of the module by ordinal, and how a host loads it.
set(PICT_MODULE_IMPORTS ${CMAKE_BINARY_DIR}/lib/pictfilter.lib)
add_custom_command(
  OUTPUT ${PICT_MODULE_IMPORTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
  COMMAND ${PICT_DLLTOOL} --input-def ${PROJECT_SOURCE_DIR}/host/win32/pictfilter_imports.def
          --dllname pictfilter.dll --kill-at --output-lib ${PICT_MODULE_IMPORTS}
  DEPENDS ${PROJECT_SOURCE_DIR}/host/win32/pictfilter_imports.def
  COMMENT "Import library of pictfilter.dll")
set(PICT_KIT_NAME pictfilter-${PROJECT_VERSION}-win32)
set(PICT_KIT_DIR ${CMAKE_BINARY_DIR}/kit/${PICT_KIT_NAME})
set(PICT_KIT ${CMAKE_BINARY_DIR}/${PICT_KIT_NAME}.zip)
add_custom_command(
  OUTPUT ${PICT_KIT}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PICT_KIT_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PICT_KIT_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pictfilter> ${PICT_MODULE_IMPORTS}
          ${PROJECT_SOURCE_DIR}/include/pictfilter/pictfilter.h
          ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE ${PICT_KIT_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/host/win32/host_kernel.def
          ${PICT_KIT_DIR}/HostKernel.def
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/win32-hosts.txt
          ${PICT_KIT_DIR}/README.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/kit
          ${CMAKE_COMMAND} -E tar cf ${PICT_KIT} --format=zip ${PICT_KIT_NAME}
  DEPENDS pictfilter ${PICT_MODULE_IMPORTS} ${PROJECT_SOURCE_DIR}/doc/win32-hosts.txt
          ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/host/win32/host_kernel.def
  COMMENT "Kit for Windows hosts: ${PICT_KIT_NAME}.zip")
add_custom_target(win32_kit ALL DEPENDS ${PICT_KIT})
