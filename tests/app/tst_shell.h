/*
 * Declares four QtTest classes whose private slots are the test cases. QtTest finds the slots
 * through the meta-object and runs them in the order declared here. A slot ending in _data fills
 * the table for the slot of the same name without the suffix, which then runs once for each row.
 * The cleanup() slot runs after each such run, also after a failed one. The classes hold no
 * fields, so a case cannot pass anything to the next one through its object.
 */
#pragma once

#include <QObject>

// The shell's windows, driven as a user drives them. One program runs all four classes.

class SplashTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void isTheOnlyWindowAndHandsOverWithItsTimer();
    // QtTest pairs this slot with its test by name at run time. Renaming just one of the two still
    // compiles, but the test then finds no data to fetch.
    void enterHandsOverAtOnceAndOnce_data();
    void enterHandsOverAtOnceAndOnce();
    void otherKeysDoNothing_data();
    void otherKeysDoNothing();
    void showsItsPicture_data();
    void showsItsPicture();
    void hasNoTitleBarAndItsDesignSize();
};

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void menuBarIsExactlyTheDescribedOne();
    void writesTheDateOnceAndTheTimeEverySecond();
    void clockRunsPastMidnightWhileTheDateStays();
    void clockTicksWhileAModalWindowIsOpen();
    void menuTakesNoInputWhileAModalWindowIsOpen();
    void menuItemsOpenTheirWindows_data();
    void menuItemsOpenTheirWindows();
    void backUpNowMakesAManualBackup();
    void readmePanelIsShownAndHiddenTogether();
    void readmeTextLineByLine();
    void disclaimersSayTheSame();
    void staysUsableWhileTheServerDoesNotAnswer();
};

class HelpTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void opensOnTheFirstTopicEveryTime();
    void pageFollowsTheArrowKeys();
    void pageFollowsFirstLetters_data();
    void pageFollowsFirstLetters();
    void pageFollowsClicks_data();
    void pageFollowsClicks();
    void becomingActiveSelectsTheFirstTopic();
    void indexTabChangesNothing();
    void picturedButtonsReactToNothing();
    void pageTexts_data();
    void pageTexts();
    void newTopicsNameWhatTheyExplain_data();
    void newTopicsNameWhatTheyExplain();
    void aboutTextLineByLine();
};

class AboutTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void enterAndEscapeCloseWhateverHasTheFocus_data();
    void enterAndEscapeCloseWhateverHasTheFocus();
    void okClickCloses();
    void secondOpeningLooksLikeTheFirst();
    void showsNameVersionAndYear_data();
    void showsNameVersionAndYear();
};
