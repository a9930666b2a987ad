# The program's icon, drawn at build time by res/draw_pictures.py at every
# size Windows shows an icon at (small icons, lists, tiles, high DPI), each
# drawn for its size rather than scaled from the largest:
#   icon/tavrin-<size>.png  for the window's icon (TAVRIN_ICON_PICTURES here)
#   icon/tavrin.ico         all of them in one Windows icon, packed by
#                           icotool (Windows builds only)
# The target tavrin_program_icon makes them and names the icon file in its
# property TAVRIN_ICON_FILE; targets of other folders that use it depend on
# that target. Included once, by res/CMakeLists.txt.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TAVRIN_ICON_SIZES 16 20 24 32 40 48 64 256)
set(TAVRIN_ICON_DIR ${PROJECT_BINARY_DIR}/icon)
set(TAVRIN_ICON_PICTURES)
foreach(size IN LISTS TAVRIN_ICON_SIZES)
    list(APPEND TAVRIN_ICON_PICTURES ${TAVRIN_ICON_DIR}/tavrin-${size}.png)
endforeach()
add_custom_command(OUTPUT ${TAVRIN_ICON_PICTURES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVRIN_ICON_DIR}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/res/draw_pictures.py
            --program-icon ${TAVRIN_ICON_DIR} ${TAVRIN_ICON_SIZES}
    DEPENDS ${PROJECT_SOURCE_DIR}/res/draw_pictures.py
    COMMENT "Drawing the program icon" VERBATIM)
set(icon_outputs ${TAVRIN_ICON_PICTURES})

if(WIN32)
    find_program(TAVRIN_ICOTOOL icotool REQUIRED) # icoutils
    # The largest size stays PNG inside the icon, as Windows stores it; the
    # others are plain bitmaps, which every part of Windows reads.
    set(TAVRIN_ICON_FILE ${TAVRIN_ICON_DIR}/tavrin.ico)
    set(bitmaps ${TAVRIN_ICON_PICTURES})
    list(FILTER bitmaps EXCLUDE REGEX "-256\\.png$")
    add_custom_command(OUTPUT ${TAVRIN_ICON_FILE}
        COMMAND ${TAVRIN_ICOTOOL} --create --output=${TAVRIN_ICON_FILE} ${bitmaps}
                --raw=${TAVRIN_ICON_DIR}/tavrin-256.png
        DEPENDS ${TAVRIN_ICON_PICTURES}
        COMMENT "Packing the program icon into tavrin.ico" VERBATIM)
    list(APPEND icon_outputs ${TAVRIN_ICON_FILE})
endif()
add_custom_target(tavrin_program_icon DEPENDS ${icon_outputs})
if(WIN32)
    set_target_properties(tavrin_program_icon PROPERTIES TAVRIN_ICON_FILE ${TAVRIN_ICON_FILE})
endif()
