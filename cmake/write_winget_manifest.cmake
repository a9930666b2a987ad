# Writes the winget manifest of the installer just made: the three files of
# winget's multi-file form (version, installer, default locale), named
# <PACKAGE_ID>[.installer|.locale.en-US].yaml, into OUTPUT_DIR, with the
# installer's SHA-256. Run by cmake/windows_installer.cmake:
#   cmake -DSETUP=... -DOUTPUT_DIR=... -DTEMPLATE_DIR=... -DPACKAGE_ID=...
#         -DVERSION=... -DPRODUCT_NAME=... -DPUBLISHER=... -DHOMEPAGE=...
#         -DCOPYRIGHT=... -DRELEASE_DATE=... -DDOWNLOAD_URL=... -P write_winget_manifest.cmake
file(SHA256 ${SETUP} SHA256)
string(TOUPPER ${SHA256} SHA256)
file(MAKE_DIRECTORY ${OUTPUT_DIR})
configure_file(${TEMPLATE_DIR}/version.yaml.in ${OUTPUT_DIR}/${PACKAGE_ID}.yaml @ONLY)
configure_file(${TEMPLATE_DIR}/installer.yaml.in ${OUTPUT_DIR}/${PACKAGE_ID}.installer.yaml @ONLY)
configure_file(${TEMPLATE_DIR}/locale.yaml.in ${OUTPUT_DIR}/${PACKAGE_ID}.locale.en-US.yaml @ONLY)
# Newer than the installer even when unchanged, so that the build is done.
file(TOUCH ${OUTPUT_DIR}/${PACKAGE_ID}.yaml ${OUTPUT_DIR}/${PACKAGE_ID}.installer.yaml
     ${OUTPUT_DIR}/${PACKAGE_ID}.locale.en-US.yaml)
