# lumara_core_library(NAME SOURCES... DEPENDS...): a headless library of one subsystem.
# It may link Qt Core/Gui but never Qt Widgets.
function(lumara_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY LUMARA_CORE_LIBS ${name})
endfunction()

# lumara_gui_library(NAME SOURCES... DEPENDS...): windows and controls of one subsystem.
function(lumara_gui_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY LUMARA_GUI_LIBS ${name})
endfunction()

# lumara_test(NAME LABEL SOURCES... LIBS...): a GoogleTest executable registered with ctest.
# LABEL is unit (headless, no database), db (needs the compatibility database), gui (offscreen),
# or "gui;db" for a window test against the database.
function(lumara_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LABEL;SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if("gui" IN_LIST ARG_LABEL)
        set(main lumara_testmain_gui)
    else()
        set(main lumara_testmain)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${main})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    # The demo's environment turns the client trace on; a test turns it on where it reads it.
    set(env "QT_QPA_PLATFORM=offscreen" "LUMARA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "PDCLTPATH="
        "PDSQLTRACE=" "PDUAPREPLVL=")
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${env}")
    if("db" IN_LIST ARG_LABEL)
        # Tests of the compatibility database share one server; run them one at a time.
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK compatdb)
        # Without the database these tests skip themselves; ctest would count that as passed.
        # The test main prints this line only for a run that had no failure.
        set_tests_properties(${name} PROPERTIES
            SKIP_REGULAR_EXPRESSION "lumara-test: database tests skipped")
    endif()
endfunction()

# lumara_openpyxl_reader(TARGET): the test reads workbooks back with openpyxl through the reader
# of the spreadsheet tests (tests/xlsx), an independent reader of what we write.
function(lumara_openpyxl_reader target)
    set(python "${LUMARA_OPENPYXL_PYTHON}")
    if(NOT python)
        set(python /usr/bin/python3)
    endif()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/xlsx/openpyxlreader.cpp
        ${PROJECT_SOURCE_DIR}/tests/xlsx/openpyxlreader.h)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/xlsx)
    target_compile_definitions(${target} PRIVATE LUMARA_OPENPYXL_PYTHON="${python}")
endfunction()
