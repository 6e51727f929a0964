# shellcheck shell=bash
# Sourced by the scripts that run programs in a private network namespace with only loopback (test,
# tsan, bench, fuzz). As root the namespace is made with `unshare -n`; an ordinary user makes it
# with `unshare -rn`, inside a user namespace of its own, which the kernel may have turned off.
#   private_network_check NAME   stops the script at once, before any build, with the reason and
#                                the remedy when the namespace cannot be made
#   "${private_network[@]}" CMD  runs CMD in such a namespace

if [ "$(id -u)" -eq 0 ]; then
  private_network=(unshare -n)
else
  private_network=(unshare -rn)
fi

private_network_check() {
  local name=$1 error
  if ! command -v unshare >/dev/null; then
    echo "$name: unshare is missing; it comes with Debian's util-linux: sudo apt-get install util-linux" >&2
    exit 1
  fi
  error=$("${private_network[@]}" true 2>&1) && return 0
  {
    echo "$name: stopped before building: cannot make the private network namespace that it runs in."
    echo "  ${private_network[*]} true: ${error:-failed}"
    if [ "$(id -u)" -eq 0 ]; then
      echo "Root makes it with 'unshare -n', which needs CAP_SYS_ADMIN; a container may withhold it."
      exit 1
    fi
    local clone=/proc/sys/kernel/unprivileged_userns_clone most=/proc/sys/user/max_user_namespaces
    echo "As an ordinary user it is made inside a user namespace, and user namespaces are turned off:"
    echo "  \"Operation not permitted\": on Debian's kernels, kernel.unprivileged_userns_clone is 0"
    if [ -r "$clone" ]; then
      echo "    (here it is $(cat "$clone")); turn them on with"
      echo "      sudo sysctl kernel.unprivileged_userns_clone=1"
    else
      echo "    (this kernel has no such switch)"
    fi
    echo "  \"No space left on device\": user.max_user_namespaces is 0, the only switch on other kernels"
    if [ -r "$most" ]; then
      echo "    (here it is $(cat "$most")); turn them on with the kernel's default, half of kernel.threads-max:"
      echo "      sudo sysctl user.max_user_namespaces=$(($(cat /proc/sys/kernel/threads-max) / 2))"
    fi
    echo "A file in /etc/sysctl.d/ with the same setting keeps it after a restart. Or run $name as root."
  } >&2
  exit 1
}
