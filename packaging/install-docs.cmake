# Runs at install time, when the real prefix is known (cpack installs under
# /usr whatever the build was configured with): fills the version and the
# data folder into the man pages and the package's change log, compresses
# them as Debian wants them (gzip -9n leaves out the name and time stamp, so
# the package is reproducible) and installs them.
# Expects GLOMERON_SOURCE_DIR, GLOMERON_WORK_DIR, PROJECT_VERSION,
# GLOMERON_DATADIR, GLOMERON_MANDIR and GLOMERON_DOCDIR, set by
# packaging/CMakeLists.txt.
if(IS_ABSOLUTE "${GLOMERON_DATADIR}")
    set(CMAKE_INSTALL_FULL_DATADIR "${GLOMERON_DATADIR}")
else()
    set(CMAKE_INSTALL_FULL_DATADIR "${CMAKE_INSTALL_PREFIX}/${GLOMERON_DATADIR}")
endif()

# One scratch folder per destination, so that two installs at once (a test
# and cpack, say) never share a half-written file.
string(MD5 destinationKey "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(GLOMERON_WORK_DIR "${GLOMERON_WORK_DIR}/${destinationKey}")

function(glomeron_install_compressed source destination)
    get_filename_component(name "${source}" NAME)
    set(filled "${GLOMERON_WORK_DIR}/${name}")
    configure_file("${GLOMERON_SOURCE_DIR}/${source}" "${filled}" @ONLY)
    execute_process(COMMAND gzip -9n -f "${filled}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip of ${filled} failed: ${status}")
    endif()
    if(NOT IS_ABSOLUTE "${destination}")
        set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    file(INSTALL "${filled}.gz" DESTINATION "${destination}")
endfunction()

glomeron_install_compressed(man/glomeron.1 "${GLOMERON_MANDIR}/man1")
glomeron_install_compressed(man/glomeron-render.1 "${GLOMERON_MANDIR}/man1")
glomeron_install_compressed(debian/changelog "${GLOMERON_DOCDIR}")
