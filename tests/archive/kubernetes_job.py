"""Checks examples/archive/kubernetes-job.yaml as the Job controller would
need it, and prints what a pod runs, as JSON, for the test to run here.

Usage: /usr/bin/python3 kubernetes_job.py MANIFEST
Prints {"completions", "mountPath", "workingDir", "command", "threads", "env"}
(THREADS as the CPU limit makes it); exits 1
with every problem found listed.
"""
import json
import sys

import yaml



def desired_state(resource):
    """What a Kubernetes object asks for (the API's own key for it)."""
    return resource.get("spec", {})

def main(path):
    with open(path, encoding="utf-8") as manifest:
        documents = [document for document in yaml.safe_load_all(manifest) if document]
    problems = []

    def expect(condition, what):
        if not condition:
            problems.append(what)
        return condition

    if not expect(len(documents) == 1, "one document"):
        return report(problems)
    job = documents[0]
    expect(job.get("apiVersion") == "batch/v1", "apiVersion batch/v1")
    expect(job.get("kind") == "Job", "kind Job")
    job_body = desired_state(job)
    expect(job_body.get("completionMode") == "Indexed", "completionMode Indexed")
    completions = job_body.get("completions")
    parallelism = job_body.get("parallelism")
    expect(isinstance(completions, int) and completions > 0, "completions a positive number")
    expect(isinstance(parallelism, int) and isinstance(completions, int)
           and 0 < parallelism <= completions, "parallelism from 1 to completions")
    expect(isinstance(job_body.get("backoffLimitPerIndex"), int), "backoffLimitPerIndex")
    actions = {}
    for rule in job_body.get("podFailurePolicy", {}).get("rules", []):
        codes = rule.get("onExitCodes", {})
        if codes.get("operator") == "In":
            for code in codes.get("values", []):
                actions[code] = rule.get("action")
    expect(actions.get(1) == "FailIndex", "exit status 1 (an input failed) fails that index only")
    expect(actions.get(2) == "FailJob", "exit status 2 (a usage error) fails the Job")

    pod = desired_state(job_body.get("template", {}))
    expect(pod.get("restartPolicy") == "Never", "restartPolicy Never (for podFailurePolicy)")
    containers = pod.get("containers", [])
    if not expect(len(containers) == 1, "one container"):
        return report(problems)
    container = containers[0]
    for rule in job_body.get("podFailurePolicy", {}).get("rules", []):
        name = rule.get("onExitCodes", {}).get("containerName")
        expect(name in (None, container.get("name")), "the failure rules to name the container")
    command = container.get("command", [])
    expect(command[:2] == ["sh", "-c"] and len(command) == 3, "command: sh -c SCRIPT")
    script = command[2] if len(command) == 3 else ""
    for word in ("JOB_COMPLETION_INDEX", "--shard", "--skip-existing", "--files-from", "--report"):
        expect(word in script, f"the script uses {word}")

    env = {}
    for variable in container.get("env", []):
        if "value" in variable:
            env[variable["name"]] = variable["value"]
        else:
            env[variable["name"]] = variable.get("valueFrom", {})
    expect(env.get("SHARDS") == str(completions), "SHARDS equal to completions")
    expect(env.get("THREADS") == {"resourceFieldRef": {"containerName": container.get("name"),
                                                       "resource": "limits.cpu"}},
           "THREADS from the CPU limit")
    cpu_limit = str(container.get("resources", {}).get("limits", {}).get("cpu", ""))
    expect(cpu_limit.isdigit() or (cpu_limit[:-1].isdigit() and cpu_limit.endswith("m")),
           "a CPU limit")
    # What the resourceFieldRef gives: the limit in whole CPUs, rounded up.
    threads = -(-int(cpu_limit[:-1]) // 1000) if cpu_limit.endswith("m") else int(cpu_limit or 0)

    volumes = {volume.get("name") for volume in pod.get("volumes", [])}
    mounts = [mount for mount in container.get("volumeMounts", []) if mount.get("name") in volumes]
    if not expect(len(mounts) == 1, "one volume mounted"):
        return report(problems)
    mount_path = mounts[0]["mountPath"]
    for name in ("LIST", "OUTDIR", "REPORTDIR"):
        expect(str(env.get(name, "")).startswith(mount_path + "/"), f"{name} on the volume")
    working_dir = container.get("workingDir", "")
    expect(working_dir == mount_path or working_dir.startswith(mount_path + "/"),
           "workingDir on the volume")
    if problems:
        return report(problems)
    print(json.dumps({"completions": completions, "mountPath": mount_path,
                      "workingDir": working_dir, "command": command, "threads": threads,
                      "env": {name: value for name, value in env.items() if isinstance(value, str)}}))
    return 0


def report(problems):
    for problem in problems:
        print(f"kubernetes-job.yaml: expected {problem}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
