# The Debian packages, one per install component: pict (the command),
# libpictfilter1 (the module), libpictfilter-dev (header, pkg-config and
# CMake files), libpictkernel1 (the kernel library of the toolkit plugins)
# and a package per toolkit plugin, so that neither GTK's nor Qt's
# libraries become dependencies of pict. Dependencies are computed from the binaries (dpkg-shlibdeps)
# and between the packages; the library's shlibs and its ldconfig trigger
# are declared.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictfilter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "pictfilter")
set(CPACK_PACKAGE_CONTACT "pictfilter maintainers <maintainers@pictfilter.org>" CACHE STRING
    "Maintainer of the Debian packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime library development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_STRIP_FILES ON)

# The fonts the drawing painter draws drawings' text with (Times, Helvetica,
# Courier and the rest as URW's metric twins, DejaVu for what they lack): a
# dependency of every package that holds the painter, pict's and the
# toolkit plugins' alike.
set(PICT_DRAWING_FONTS "fonts-urw-base35, fonts-dejavu-core")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME pict)
set(CPACK_COMPONENT_RUNTIME_DEPENDS library)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${PICT_DRAWING_FONTS}")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "convert PICT (QuickDraw) pictures
pict reads, writes and converts PICT pictures: to and from PNG, PPM and
PGM, one file or whole folders at once, through the PICT filter module.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libpictfilter1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/doc/debian/triggers ${PROJECT_SOURCE_DIR}/doc/debian/postinst
    ${PROJECT_SOURCE_DIR}/doc/debian/postrm)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "PICT (QuickDraw picture) file-format filter module
The module a host imaging program loads to read and write PICT pictures:
fltInfo, fltLoad and fltSave, with the host's kernel services beneath.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libpictfilter-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "PICT filter module: files for host developers
The public header pictfilter/pictfilter.h, the pkg-config and CMake
packages (pictfilter::pictfilter) for hosts that link the module, and an
example host in C with a README on building it.")
if(PICT_TOOLKIT_PLUGINS)
  list(APPEND CPACK_COMPONENTS_ALL kernel gdk_pixbuf qt python)
  # The plugins link libpictkernel, which dpkg-shlibdeps finds in the
  # kernel package's staging tree; the dependency on that package is
  # declared between the components.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
      ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-Linux/kernel${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

  set(CPACK_DEBIAN_KERNEL_PACKAGE_NAME libpictkernel1)
  set(CPACK_DEBIAN_KERNEL_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_KERNEL_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/doc/debian/triggers ${PROJECT_SOURCE_DIR}/doc/debian/postinst
      ${PROJECT_SOURCE_DIR}/doc/debian/postrm)
  set(CPACK_COMPONENT_KERNEL_DESCRIPTION "PICT filter module: kernel services for toolkit plugins
The host kernel services (files and memory) that the PICT filter module
calls, as a shared library that the gdk-pixbuf, Qt and Python plugins make
visible to the module they load.")

  # gdk-pixbuf's own package refreshes its loader cache by a trigger on the
  # loader directory, and shared-mime-info its database by one on
  # share/mime/packages: no maintainer scripts.
  set(CPACK_DEBIAN_GDK_PIXBUF_PACKAGE_NAME gdk-pixbuf-loader-pict)
  set(CPACK_COMPONENT_GDK_PIXBUF_DEPENDS library kernel)
  set(CPACK_DEBIAN_GDK_PIXBUF_PACKAGE_DEPENDS "shared-mime-info, ${PICT_DRAWING_FONTS}")
  set(CPACK_DEBIAN_GDK_PIXBUF_PACKAGE_RECOMMENDS "libgdk-pixbuf2.0-bin")
  set(CPACK_COMPONENT_GDK_PIXBUF_DESCRIPTION "PICT loader for gdk-pixbuf
Lets every program that opens images through gdk-pixbuf (image viewers,
file managers' thumbnails, GTK programs) read and save PICT (QuickDraw)
pictures, through the PICT filter module. Includes the shared-MIME entry
that recognises PICT headers and a thumbnailer entry.")

  set(CPACK_DEBIAN_QT_PACKAGE_NAME qt6-image-formats-plugin-pict)
  set(CPACK_COMPONENT_QT_DEPENDS library kernel)
  set(CPACK_DEBIAN_QT_PACKAGE_DEPENDS "${PICT_DRAWING_FONTS}")
  set(CPACK_COMPONENT_QT_DESCRIPTION "PICT image-format plugin for Qt 6
Lets every Qt 6 program (QImage, QImageReader, QImageWriter) read and write
PICT (QuickDraw) pictures, through the PICT filter module.")

  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-pictfilter)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_COMPONENT_PYTHON_DEPENDS library kernel)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, python3-pil, ${PICT_DRAWING_FONTS}")
  # Compiled modules made on installation and removed with the package.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/doc/debian/python3-pictfilter/postinst
      ${PROJECT_SOURCE_DIR}/doc/debian/python3-pictfilter/prerm)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "PICT pictures for Python's Pillow
The package pictfilter: importing pictfilter.pillow registers the format
PICT with Pillow, so that Image.open reads PICT (QuickDraw) pictures and
Image.save writes them, through the PICT filter module.")
endif()

# ---- The QuickTime video codec adapter: a package of its own -------------
# libpictavcodec.so decodes QuickTime images through libavcodec, which is GPL
# version 2 or later in Debian: its package carries that licence, and pict
# and the plugins neither depend on it nor load it unless such an image is
# read (without it they name this package).
if(TARGET pictavcodec)
  list(APPEND CPACK_COMPONENTS_ALL quicktime_codecs)
  set(CPACK_DEBIAN_QUICKTIME_CODECS_PACKAGE_NAME pictfilter-quicktime-codecs)
  set(CPACK_DEBIAN_QUICKTIME_CODECS_PACKAGE_ENHANCES
      "pict, gdk-pixbuf-loader-pict, qt6-image-formats-plugin-pict, python3-pictfilter")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS pictfilter-quicktime-codecs)
  set(CPACK_COMPONENT_QUICKTIME_CODECS_DESCRIPTION "QuickTime codecs for PICT pictures, through libavcodec
Lets pict and the PICT plugins draw the QuickTime images of pictures and
QuickTime image files whose codec is one libavcodec decodes: Apple Video
(rpza), Apple Graphics (smc), Apple Animation (rle), Cinepak, planar RGB
(8BPS), component video, raw pixels at every depth, Motion JPEG, DV,
H.263, Sorenson Video and more.")
endif()
# ---- end of the QuickTime video codec adapter's package -------------------
include(CPack)
