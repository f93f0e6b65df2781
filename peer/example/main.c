/* Telmaro.exe, a main program that updates itself with norbe. Install it as
 *
 *     <install>/Telmaro.exe
 *     <install>/update/norbe          (update\norbe.exe on Windows), from libexec/norbe/
 *
 * and run it as
 *
 *     Telmaro.exe                     a normal start: resumes an update that was cut short
 *     Telmaro.exe --stage FILE...     stages FILE... as the new version and hands over
 *     Telmaro.exe --stage-confirmed SECONDS FILE...
 *                                     the same, for an update that the new version confirms
 *                                     within SECONDS, or that is undone
 *
 * It notes what it did, one word a line, in <install>/example.log: "started", "handed-over",
 * "resumed", and "relaunched" when the updater started it again, then "confirmed" when it
 * confirmed the update that brought it. */
#include <norbe/handover.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <windows.h>
#define SEPARATOR "\\"
#define UPDATER_NAME "norbe.exe"
static int flush_to_disk(FILE *file) { return _commit(_fileno(file)); }
static int make_folder(const char *path) { return _mkdir(path); }
static int remove_folder(const char *path) { return _rmdir(path); }
/* Windows' rename() does not replace an existing file. */
static int replace(const char *from, const char *to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}
static void keep_mode(FILE *from, FILE *to) { (void)from, (void)to; }
#else
#include <sys/stat.h>
#include <unistd.h>
#define SEPARATOR "/"
#define UPDATER_NAME "norbe"
static int flush_to_disk(FILE *file) { return fsync(fileno(file)); }
static int make_folder(const char *path) { return mkdir(path, 0755); }
static int remove_folder(const char *path) { return rmdir(path); }
static int replace(const char *from, const char *to) { return rename(from, to); }
/* A new Telmaro.exe must be executable, or the updater's relaunch of it fails. */
static void keep_mode(FILE *from, FILE *to)
{
    struct stat status;
    if (fstat(fileno(from), &status) == 0) fchmod(fileno(to), status.st_mode & 07777);
}
#endif

static char install[4096]; /* the install directory, with its closing separator */

static const char *in_install(const char *relative)
{
    static char path[2][sizeof install + 256];
    static int next;
    char *slot = path[next++ % 2];
    snprintf(slot, sizeof path[0], "%s%s", install, relative);
    return slot;
}

static void note(const char *what)
{
    FILE *log = fopen(in_install("example.log"), "ab");
    if (!log) return;
    fprintf(log, "%s\n", what);
    fclose(log);
}

static const char *file_name(const char *path)
{
    const char *name = path;
    for (const char *at = path; *at; ++at)
        if (*at == '/' || *at == '\\') name = at + 1;
    return name;
}

/* Copies source to to, flushed to disk before it is closed: 0 on success. */
static int copy_flushed(const char *source, const char *to)
{
    FILE *in = fopen(source, "rb");
    if (!in) return -1;
    FILE *out = fopen(to, "wb");
    if (!out) {
        fclose(in);
        return -1;
    }
    keep_mode(in, out);
    char buffer[65536];
    size_t got;
    int failed = 0;
    while (!failed && (got = fread(buffer, 1, sizeof buffer, in)) > 0)
        failed = fwrite(buffer, 1, got, out) != got;
    failed = failed || ferror(in) || fflush(out) != 0 || flush_to_disk(out) != 0;
    failed = fclose(out) != 0 || failed;
    fclose(in);
    return failed ? -1 : 0;
}

/* Whatever is in update/ is promoted as it stands. So each file is written whole under
 * update.part/ (outside update/, on the same volume), flushed, and only then renamed into
 * update/. */
static int stage(int count, char **files)
{
    make_folder(in_install("update.part"));
    for (int i = 0; i < count; ++i) {
        char part[sizeof install + 256];
        char staged[sizeof install + 256];
        snprintf(part, sizeof part, "%supdate.part" SEPARATOR "%s", install, file_name(files[i]));
        snprintf(staged, sizeof staged, "%supdate" SEPARATOR "%s", install, file_name(files[i]));
        if (copy_flushed(files[i], part) != 0 || replace(part, staged) != 0) {
            fprintf(stderr, "cannot stage %s\n", files[i]);
            return -1;
        }
    }
    remove_folder(in_install("update.part"));
    return 0;
}

/* confirm_within: 0 for an update that nobody confirms. */
static int hand_over(const char *updater, unsigned confirm_within, const char *what)
{
    const int started = confirm_within ? norbe_hand_over_with_rollback(updater, confirm_within)
                                       : norbe_hand_over_to_updater(updater);
    if (started) {
        note(what);
        return 0; /* end soon: the updater waits for this process to end */
    }
    char text[256];
    norbe_error_text(norbe_last_error(), text, sizeof text);
    fprintf(stderr, "cannot start the update: %s\n", text);
    return 1;
}

int main(int argc, char **argv)
{
    /* A real program asks the system for its own path; the updater starts it by its full one. */
    const char *name = file_name(argv[0]);
    snprintf(install, sizeof install, "%.*s", (int)(name - argv[0]), argv[0]);
    char updater[sizeof install + 32];
    snprintf(updater, sizeof updater, "%supdate" SEPARATOR "%s", install, UPDATER_NAME);

    const int relaunched = norbe_started_by_updater();
    if (relaunched) {
        /* Before any file of the install is opened: the updater may still be moving them. */
        norbe_wait_for_updater();
        note("relaunched"); /* update_telmaro.log tells how the update went */
        /* Here a real program would first show that it runs (its window up, its data read). */
        if (norbe_confirm_update()) note("confirmed");
    } else if (norbe_update_pending(updater)) {
        /* An update was cut short (or staged and never handed over): finish it first. */
        return hand_over(updater, 0, "resumed");
    }

    if (argc >= 3 && strcmp(argv[1], "--stage") == 0) {
        if (stage(argc - 2, argv + 2) != 0) return 1;
        return hand_over(updater, 0, "handed-over");
    }
    if (argc >= 4 && strcmp(argv[1], "--stage-confirmed") == 0) {
        const unsigned seconds = (unsigned)strtoul(argv[2], NULL, 10);
        if (stage(argc - 3, argv + 3) != 0) return 1;
        return hand_over(updater, seconds, "handed-over");
    }
    if (!relaunched) note("started");
    return 0;
}
