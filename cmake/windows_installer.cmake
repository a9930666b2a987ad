# The Windows installer and what ships beside the programs, made by every
# Windows build (target tavrin_installer, part of `all`):
#   tavrin-<version>-setup-x86_64.exe   NSIS installer (packaging/windows/installer.nsi)
#   winget/                             its winget manifest, three files
# and the licences, in the installer and in the zip (cmake/windows_zip.cmake):
#   LICENSE.txt                 the GNU GPL version 3, our licence
#   THIRD-PARTY-NOTICES.txt     Qt's (LGPL-3.0, linked statically) with the
#                               offer of its source, and those of the other
#                               software linked in
# Included by the top-level CMakeLists.txt after the programs' targets.
find_program(TAVRIN_MAKENSIS makensis REQUIRED) # Debian's nsis
set(windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(installer_dir ${PROJECT_BINARY_DIR}/installer)
set(TAVRIN_PRODUCT_NAME "${PROJECT_DESCRIPTION}")
# The package's name in winget's catalogue, and where the installer will be
# downloaded from. There is no public download address yet: the manifest
# names this placeholder until there is one (-DTAVRIN_DOWNLOAD_URL=...).
set(TAVRIN_WINGET_ID Tavrin.Tavrin CACHE STRING "The package's identifier in winget")
set(TAVRIN_SETUP_NAME tavrin-${PROJECT_VERSION}-setup-x86_64.exe)
set(TAVRIN_DOWNLOAD_URL
    "https://public-download-address-not-decided-yet.invalid/${TAVRIN_SETUP_NAME}"
    CACHE STRING "Where users download the installer from, as the winget manifest names it")

# Qt's notice names the very source it was built from: Debian's qt6-base
# source package of the version scripts/build-qt-windows.sh built.
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-base-dev
                OUTPUT_VARIABLE qt_package_version ERROR_QUIET)
set(TAVRIN_QT_VERSION ${Qt6_VERSION})
if(qt_package_version)
    set(TAVRIN_QT_SOURCE "Debian's qt6-base source package, version ${qt_package_version}")
else()
    set(TAVRIN_QT_SOURCE "Debian's qt6-base source package of Qt ${Qt6_VERSION}")
endif()
configure_file(${windows_dir}/third-party-notices.txt.in ${installer_dir}/notices-head.txt @ONLY)
set(notices ${installer_dir}/THIRD-PARTY-NOTICES.txt)
add_custom_command(OUTPUT ${notices}
    COMMAND ${CMAKE_COMMAND} -E cat ${installer_dir}/notices-head.txt
            ${windows_dir}/qt-bundled-notices.txt ${windows_dir}/lgpl-3.0-heading.txt
            ${windows_dir}/LGPL-3.0.txt > ${notices}
    DEPENDS ${installer_dir}/notices-head.txt ${windows_dir}/qt-bundled-notices.txt
            ${windows_dir}/lgpl-3.0-heading.txt ${windows_dir}/LGPL-3.0.txt
    COMMENT "Writing THIRD-PARTY-NOTICES.txt" VERBATIM)
add_custom_target(tavrin_notices ALL DEPENDS ${notices})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${notices} DESTINATION .)

# What the installer holds: the programs stripped, as in the zip, and the
# same texts.
set(payload ${installer_dir}/payload)
set(payload_files
    ${payload}/tavrin-window.exe ${payload}/tavrin.exe
    ${payload}/README.txt ${payload}/LICENSE.txt ${payload}/THIRD-PARTY-NOTICES.txt)
add_custom_command(OUTPUT ${payload_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${payload}
    COMMAND ${CMAKE_STRIP} -o ${payload}/tavrin-window.exe $<TARGET_FILE:tavrin-window>
    COMMAND ${CMAKE_STRIP} -o ${payload}/tavrin.exe $<TARGET_FILE:tavrin>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/windows-readme.txt
            ${payload}/README.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${payload}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${notices} ${payload}/THIRD-PARTY-NOTICES.txt
    DEPENDS tavrin-window tavrin ${PROJECT_SOURCE_DIR}/packaging/windows-readme.txt
            ${PROJECT_SOURCE_DIR}/LICENSE ${notices}
    COMMENT "Gathering the installer's files" VERBATIM)

# Four numbers, as Windows' version information has them (windows_resources.cmake).
list(JOIN TAVRIN_VERSION_PARTS "." TAVRIN_VERSION_NUMBERS)
get_target_property(TAVRIN_INSTALLER_ICON tavrin_program_icon TAVRIN_ICON_FILE)
set(TAVRIN_INSTALLER_PAYLOAD ${payload})
set(TAVRIN_INSTALLER_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(setup ${PROJECT_BINARY_DIR}/${TAVRIN_SETUP_NAME})
set(TAVRIN_INSTALLER_OUTPUT ${setup})
configure_file(${windows_dir}/installer_settings.nsh.in ${installer_dir}/settings.nsh @ONLY)

set(winget_dir ${PROJECT_BINARY_DIR}/winget)
set(winget_files
    ${winget_dir}/${TAVRIN_WINGET_ID}.yaml
    ${winget_dir}/${TAVRIN_WINGET_ID}.installer.yaml
    ${winget_dir}/${TAVRIN_WINGET_ID}.locale.en-US.yaml)
add_custom_command(OUTPUT ${setup} ${winget_files}
    COMMAND ${TAVRIN_MAKENSIS} -V2 -WX -DSETTINGS=${installer_dir}/settings.nsh
            ${windows_dir}/installer.nsi
    COMMAND ${CMAKE_COMMAND}
            -DSETUP=${setup} -DOUTPUT_DIR=${winget_dir} -DTEMPLATE_DIR=${windows_dir}/winget
            -DPACKAGE_ID=${TAVRIN_WINGET_ID} -DVERSION=${PROJECT_VERSION}
            -DPRODUCT_NAME=${TAVRIN_PRODUCT_NAME} -DPUBLISHER=${TAVRIN_PUBLISHER}
            -DHOMEPAGE=${PROJECT_HOMEPAGE_URL} -DCOPYRIGHT=${TAVRIN_COPYRIGHT}
            -DRELEASE_DATE=${TAVRIN_RELEASE_DATE} -DDOWNLOAD_URL=${TAVRIN_DOWNLOAD_URL}
            -P ${PROJECT_SOURCE_DIR}/cmake/write_winget_manifest.cmake
    DEPENDS ${windows_dir}/installer.nsi ${installer_dir}/settings.nsh ${payload_files}
            ${TAVRIN_INSTALLER_ICON} ${PROJECT_SOURCE_DIR}/cmake/write_winget_manifest.cmake
            ${windows_dir}/winget/version.yaml.in ${windows_dir}/winget/installer.yaml.in
            ${windows_dir}/winget/locale.yaml.in
    COMMENT "Making ${TAVRIN_SETUP_NAME} and its winget manifest" VERBATIM)
add_custom_target(tavrin_installer ALL DEPENDS ${setup} ${winget_files})
add_dependencies(tavrin_installer tavrin_program_icon)
# For the installer's test (tests/CMakeLists.txt).
set_target_properties(tavrin_installer PROPERTIES
    TAVRIN_SETUP_FILE ${setup} TAVRIN_WINGET_DIR ${winget_dir})
