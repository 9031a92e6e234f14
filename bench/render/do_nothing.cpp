// A program that does nothing, linked against the Qt libraries
// glomeron-render links: what starting and ending such a process costs,
// the yardstick render_cli_bench measures glomeron-render against.
int main()
{
    return 0;
}
