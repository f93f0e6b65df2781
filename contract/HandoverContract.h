/* What the updater and the main program's library must spell alike, in plain C for both: the
 * hand-over mutex's name, the switches of the two command lines, and the names through which an
 * update that waits for its confirmation is seen from both sides. Narrow literals; each side
 * widens them as its text type needs. */
#ifndef NORBE_HANDOVER_CONTRACT_H
#define NORBE_HANDOVER_CONTRACT_H

#define NORBE_HANDOVER_MUTEX_NAME "4C736DFA-312B-4944-A020-09F04C4EF343"

/* The switch that tells a started program to wait for the hand-over. */
#define NORBE_RESTART_SWITCH "--Restart"

/* The switch with which the main program asks for an update that it confirms: the seconds
 * follow in decimal, "--ConfirmWithin=30". */
#define NORBE_CONFIRM_WITHIN_SWITCH "--ConfirmWithin="

/* The most seconds a confirmation may be waited for: a day. */
#define NORBE_CONFIRM_WITHIN_MOST 86400u

/* The folder of the update directory that holds what an update to be confirmed keeps: a
 * sub-directory, so that the promotion, and the library's look for staged files, pass it by. */
#define NORBE_KEEP_FOLDER ".norbe-rollback"
/* In it: the record of the update's state, whose name is the state (being applied, applied and
 * watched, being undone), the new main program's confirmation, and the mark of a staged set
 * that was rolled back (applied again only on an explicit hand-over). */
#define NORBE_APPLYING_STATE_FILE "applying"
#define NORBE_WATCH_STATE_FILE "watching"
#define NORBE_UNDOING_STATE_FILE "undoing"
#define NORBE_CONFIRMATION_FILE "confirmed"
#define NORBE_ROLLED_BACK_FILE "rolled-back"

#endif
